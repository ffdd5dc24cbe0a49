#include "app/PortugueseLanguage.h"

#include "sqlcore/common/vqLanguageManager.h"

#include <QFile>

int registerPortugueseLanguage()
{
    static const int index = [] {
        // The resource library is static: its resources join the program only once initialised.
        Q_INIT_RESOURCE(app);
        QFile file(QStringLiteral(":/app/Portugues.lng"));
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        return GetQBLanguageManager()->AddFromString(QStringLiteral("Portugues"), text, true);
    }();
    return index;
}

void selectPortugueseLanguage()
{
    GetQBLanguageManager()->Select(registerPortugueseLanguage());
}
