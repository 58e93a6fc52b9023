#pragma once

// The base of the preferences pages. A page loads its values the first time it is shown, says
// whether the user changed them, resets them to the defaults when it has any, checks its
// numeric fields, and saves when the sheet ends with OK (only if it was shown).

#include <QtWidgets/qtwidgetsglobal.h>

#include "prefs/PrefsRules.h"

#include <QString>
#include <QWidget>

#include <optional>

class CPrefsController;
class QLineEdit;

class CPrefPage : public QWidget
{
    Q_OBJECT
public:
    CPrefPage(CPrefsController& prefs, QWidget* parent = nullptr);

    // Loads the page on its first showing; later calls do nothing.
    void EnsureLoaded();
    bool IsLoaded() const { return m_bLoaded; }

    // A field that holds no acceptable value, and what the user is told.
    struct Invalid
    {
        QWidget* field = nullptr;
        QString message;
    };
    virtual std::optional<Invalid> Validate() const { return std::nullopt; }
    // Writes the values and adds the page's packets (the page was shown and is valid).
    virtual void Save(PrefPackets& packets) = 0;
    // Whether the fields differ from what the page loaded.
    virtual bool IsChanged() const = 0;
    // Pages of settings with defaults put them in their fields.
    virtual bool HasDefaults() const { return false; }
    virtual void Defaults() {}

Q_SIGNALS:
    // The user changed a field (or the defaults were put in).
    void changed();

protected:
    virtual void Load() = 0;

    // Nothing when a digits-only field holds an acceptable number, or still the value it was
    // loaded with (a stored value outside the range is kept unless the user changes it).
    static std::optional<Invalid> CheckNumber(QLineEdit* edit, PrefsRules::NumberField field,
                                              qint32 loaded);
    // Its value after a successful check; loaded for text that holds none.
    static qint32 NumberIn(const QLineEdit* edit, PrefsRules::NumberField field, qint32 loaded);
    // The font chooser set to face and size; on OK they become the chosen face and its size
    // in whole points, and the result is true.
    bool ChooseFont(QString& face, qint32& size);
    // A one-line edit for whole numbers: digits only.
    static QLineEdit* MakeNumberEdit(QWidget* parent);
    // Emits changed() whenever the widget's user-facing value changes.
    void Watch(QWidget* control);

    CPrefsController& m_prefs;

private:
    bool m_bLoaded = false;
};
