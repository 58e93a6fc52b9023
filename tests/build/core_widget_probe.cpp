// Stands for a core file that reaches for a widget: it must not compile.
#include <QtWidgets/QWidget>

int probe()
{
    return sizeof(QWidget);
}
