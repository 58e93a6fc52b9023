#error "client core must not use Qt GUI: move this code to a widget file"
