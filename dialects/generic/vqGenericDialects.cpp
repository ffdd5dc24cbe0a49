#include "dialects/generic/vqGenericDialects.h"

#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

void RegisterGenericSyntaxProviders()
{
    RegisterUniversalSyntaxProvider();
}

QString SyntaxProviderShortName(const QString &ClassName)
{
    QString name = ClassName;
    if (name.startsWith(QStringLiteral("Tvq")))
        name.remove(0, 3);
    if (name.endsWith(QStringLiteral("SyntaxProvider")))
        name.chop(14);
    return name.toLower();
}

QStringList SyntaxProviderShortNames()
{
    QStringList names;
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    for (int i = 0; i < list.Count(); ++i)
        names << SyntaxProviderShortName(list.GetItem(i).Name);
    return names;
}

std::unique_ptr<TvqBaseSyntaxProvider> CreateSyntaxProviderByName(const QString &Name)
{
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    for (int i = 0; i < list.Count(); ++i) {
        const TvqSyntaxProviderClass &c = list.GetItem(i);
        if (SyntaxProviderShortName(c.Name) == Name.toLower() ||
            c.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return c.Create();
    }
    // A dialect may also be named by its description ("postgresql" for the pgsql provider).
    for (int i = 0; i < list.Count(); ++i) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = list.GetItem(i).Create();
        if (provider->GetDescription().compare(Name, Qt::CaseInsensitive) == 0)
            return provider;
    }
    return nullptr;
}
