#include "dialects/generic/vqSQL2003SyntaxProvider.h"

#include "dialects/generic/SQL2003Parser.h"
#include "dialects/generic/SQL2003Scanner.h"
#include "dialects/generic/SQL2003TreeBuilder.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

TvqSQL2003SyntaxProvider::TvqSQL2003SyntaxProvider(TObject *Owner) : TvqSQL92SyntaxProvider(Owner) {}

void TvqSQL2003SyntaxProvider::Assign(const TPersistent *Source)
{
    const bool keep = UseInformationSchema();
    TvqSQL92SyntaxProvider::Assign(Source);
    if (const auto *src = dynamic_cast<const TvqSQL2003SyntaxProvider *>(Source))
        SetUseInformationSchema(src->UseInformationSchema());
    else
        SetUseInformationSchema(keep);
}

std::unique_ptr<TvqBaseScanner> TvqSQL2003SyntaxProvider::NewScanner() const
{
    return std::make_unique<SQL2003Scanner>();
}

std::unique_ptr<TvqBaseParser> TvqSQL2003SyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                   TvqBaseSQLContext *Context) const
{
    return std::make_unique<SQL2003Parser>(Scanner, Context);
}

bool TvqSQL2003SyntaxProvider::IsIdentifierAcceptable(const QString &Text) const
{
    // TRUE, FALSE and UNKNOWN may name things here, but written bare where a value may stand they read
    // back as truth values: such a name keeps its quotes.
    // Asked for every name written: the length and the first unit pick the one word worth comparing.
    QLatin1String Word;
    switch (Text.size()) {
    case 4:
        Word = QLatin1String("true");
        break;
    case 5:
        Word = QLatin1String("false");
        break;
    case 7:
        Word = QLatin1String("unknown");
        break;
    default:
        return TvqSQL92SyntaxProvider::IsIdentifierAcceptable(Text);
    }
    if ((Text.front().unicode() | 0x20) == char16_t(Word.front().unicode()) &&
        Text.compare(Word, Qt::CaseInsensitive) == 0)
        return false;
    return TvqSQL92SyntaxProvider::IsIdentifierAcceptable(Text);
}

void TvqSQL2003SyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    Names.clear();
    for (const char *name : kSQL2003BuiltinNames)
        Names.append(QLatin1String(name));
}

void RegisterSQL2003SyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    if (list.FindByName(QStringLiteral("TvqSQL2003SyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqSQL2003SyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqSQL2003SyntaxProvider()); }});
}
