#error "client core must not use Qt Widgets: move this code to a widget file"
