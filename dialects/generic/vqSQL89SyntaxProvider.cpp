/*
 * Supplies the SQL-89 scanner and parser and the answers in which this dialect departs from the
 * base provider. The operator lists extend those of the base, while the type and form questions go
 * through helpers shared with the SQL-92 provider. Registration puts a factory in the global
 * registry, from which instances are created on demand.
 */
#include "dialects/generic/vqSQL89SyntaxProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/SQL89Parser.h"
#include "dialects/generic/SQL89Scanner.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

TvqSQL89SyntaxProvider::TvqSQL89SyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    SetIdentCaseSens(icsSensitiveUpperCase);
}

std::unique_ptr<TvqBaseScanner> TvqSQL89SyntaxProvider::NewScanner() const
{
    return std::make_unique<SQL89Scanner>();
}

std::unique_ptr<TvqBaseParser> TvqSQL89SyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                 TvqBaseSQLContext *Context) const
{
    return std::make_unique<SQL89Parser>(Scanner, Context);
}

void TvqSQL89SyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    TvqBaseSyntaxProvider::GetComparisonOperators(Strings);
    // Added after the base call, so that the base's own operators come first in the list.
    Strings << QStringLiteral("!=") << QStringLiteral("!<") << QStringLiteral("!>");
}

void TvqSQL89SyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    TvqBaseSyntaxProvider::GetUnionOperators(Strings);
    Strings << QStringLiteral("Except") << QStringLiteral("Intersect");
}

QString TvqSQL89SyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject);
    // Only these two forms are taken from the shared helper; for any other result the base
    // decides.
    if (form == QLatin1String("TvqLinkPropsForm") || form == QLatin1String("TvqDatasourcePropsForm"))
        return form;
    return TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject);
}

bool TvqSQL89SyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    return IsGenericSizelessType(TypeName);
}

void RegisterSQL89SyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // Makes a repeated call harmless: the class is entered once.
    if (list.FindByName(QStringLiteral("TvqSQL89SyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqSQL89SyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqSQL89SyntaxProvider()); }});
}
