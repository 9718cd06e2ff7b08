#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <type_traits>

// The control named `name` in the window `form` (not in another window that
// the form owns); a test that names a control the form lacks stops here.
template <typename Control> Control *formControl(QWidget *form, const char *name)
{
    const QString objectName = QString::fromLatin1(name);
    for (Control *control : form->findChildren<Control *>(objectName)) {
        if constexpr (std::is_base_of_v<QWidget, Control>) {
            // A menu of the form's menu bar is a pop-up window of its own.
            const QWidget *own = control->windowType() == Qt::Popup && control->parentWidget()
                                     ? control->parentWidget()
                                     : control;
            if (own->window() != form->window())
                continue;
        }
        return control;
    }
    qFatal("%s has no control %s", form->objectName().toLatin1().constData(), name);
}
