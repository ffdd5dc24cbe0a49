/*
 * Supplies the syntax core with the rules for reading and writing Jet SQL: its scanner and parser,
 * its function and operator names, its date literals and its row limit. The constructor ties an
 * Access extender to SELECT blocks, and the two row-limit methods reach TOP through that extender
 * by way of BlockExtender. Setters that alter the grammar call Changed(), and InitParser then
 * hands the version code to a parser being set up. Date reading tries the shared hash-literal
 * helper first and falls back to the base class. RegisterMSAccessSyntaxProvider puts a factory for
 * the provider in the global list.
 */
#include "dialects/access/vqACCESSSynProvider.h"

#include "dialects/access/ACCESSGrammar.h"
#include "dialects/access/ACCESSNodes.h"
#include "dialects/access/ACCESSParser.h"
#include "dialects/access/ACCESSScanner.h"
#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/GenericRowNumbering.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDateTime>
#include <limits>

namespace {

// The text between the delimiters of a lone #date# or string constant, brackets skipped; empty otherwise.
QString ReadHashLiteral(const TSQLExpressionItem *Expression)
{
    if (!Expression)
        return QString();
    // The cast drops const only because UnwrapBrackets is called with a plain pointer; the result
    // is held as const and just read.
    const auto *constant = dynamic_cast<const TSQLExpressionConstant *>(
        UnwrapBrackets(const_cast<TSQLExpressionItem *>(Expression)));
    // A constant made of several items, such as a type word followed by a string, is left to the
    // base class's reading.
    if (!constant || constant->GetCount() != 1)
        return QString();
    const auto *token = dynamic_cast<const TastTokenString *>(constant->GetItem(0));
    // Text shorter than two characters cannot hold both delimiters, and the length passed to mid()
    // below would turn negative.
    if (!token || token->Text().size() < 2)
        return QString();
    // The delimiters go by position, whatever characters they are: #12:30:00# has 10 characters,
    // so mid(1, 8) gives 12:30:00.
    const QString text = token->Text();
    return SQLUnquote(text.mid(1, text.size() - 2));
}

// Null comes back both for a null block and for a block whose extender is of another class, so
// callers test the one result.
TAccessSubQuerySelectExpressionExtender *BlockExtender(TSQLSubQuerySelectExpression *Block)
{
    return Block ? dynamic_cast<TAccessSubQuerySelectExpressionExtender *>(Block->Extender()) : nullptr;
}

} // namespace

TvqMSAccessSyntaxProvider::TvqMSAccessSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                     TAccessSubQuerySelectExpressionExtender::StaticClass());
    astSetWritesAsNode(TAccessSubQuerySelectExpressionExtender::StaticClass(),
                       &TAccessSubQuerySelectExpressionExtender::EmptyWritesAsNode);
    SetIdentCaseSens(icsNonSensitive);
    // With "top 1" the query that discovers the fields returns a single row instead of the whole
    // source.
    SetDefaultQueryToLoadFieldsTemplate(QStringLiteral("select top 1 {0} from {1} a"));
}

void TvqMSAccessSyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
    // A source of another class is no error: it has passed on its base settings by now and the
    // rest is left alone.
    if (const auto *src = dynamic_cast<const TvqMSAccessSyntaxProvider *>(Source)) {
        SetServerVersion(src->FServerVersion);
        FLoadQueriesWithParameters = src->FLoadQueriesWithParameters;
        FLoadLinkedTables = src->FLoadLinkedTables;
    }
}

void TvqMSAccessSyntaxProvider::SetServerVersion(TvqQBServerVersionMSAccess Value)
{
    FServerVersion = Value;
    Changed();
}

void TvqMSAccessSyntaxProvider::SetBracketsInComplexJoinMandatory(bool Value)
{
    if (FBracketsInComplexJoinMandatory == Value)
        return;
    FBracketsInComplexJoinMandatory = Value;
    Changed();
}

std::unique_ptr<TvqBaseScanner> TvqMSAccessSyntaxProvider::NewScanner() const
{
    return std::make_unique<ACCESSScanner>();
}

std::unique_ptr<TvqBaseParser> TvqMSAccessSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                    TvqBaseSQLContext *Context) const
{
    return std::make_unique<ACCESSParser>(Scanner, Context);
}

// The settings are reached by a cast from the parser object itself, so a parser that does not
// carry ACCESSParserSettings gets the base setup alone. The version is copied here, which is why a
// later version change has to fire Changed() to have an effect.
void TvqMSAccessSyntaxProvider::InitParser(TvqBaseParser &Parser)
{
    TvqBaseSyntaxProvider::InitParser(Parser);
    if (auto *settings = dynamic_cast<ACCESSParserSettings *>(&Parser))
        settings->ServerVersionCode = VersionCode();
}

void TvqMSAccessSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    Names = QStringList{QStringLiteral("Count")};
}

void TvqMSAccessSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    Names.clear();
    for (const char *name : {"Count", "Avg", "Max", "Min", "Sum"})
        Names.append(QLatin1String(name));
}

// Clearing matters even with nothing to add, since the caller's list may arrive filled.
void TvqMSAccessSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    Names.clear();
}

// Unlike the other name getters, this one keeps what the base class puts in the list and appends
// to it.
void TvqMSAccessSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    TvqBaseSyntaxProvider::GetBuiltinFunctionNames(Names);
    Names.append(QStringLiteral("Rank"));
    // The parser's spellings, with Trim moved from the keyword names at the head to just before Trim$.
    const ACCESSWord *words = ACCESSBuiltinFunctions();
    QStringList rest;
    for (int i = 0; i < ACCESSBuiltinFunctionCount(); ++i) {
        const QString spelling = QLatin1String(words[i].Spelling);
        if (spelling == u"Trim")
            continue;
        // Plain Trim is re-added only when Trim$ turns up, so a table without Trim$ would lose
        // Trim altogether.
        if (spelling == u"Trim$")
            rest.append(QStringLiteral("Trim"));
        rest.append(spelling);
    }
    Names.append(rest);
}

void TvqMSAccessSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    Strings.clear();
    for (const char *op : {"=", "<>", ">", ">=", "<", "<="})
        Strings.append(QLatin1String(op));
}

bool TvqMSAccessSyntaxProvider::IsIdentifierAcceptable(const QString &Text) const
{
    // A name opening with a back quote or a double quote would be written bare and read back as another
    // name (or a string). Asked for every plain name: the units are read by hand, the first one once.
    const qsizetype Size = Text.size();
    // An empty name counts as acceptable, and leaving here also protects the read of the first
    // unit below.
    if (Size == 0)
        return true;
    const QChar *Units = Text.constData();
    const char16_t First = Units[0].unicode();
    if (First == u'`' || First == u'"')
        return false;
    // Only the opening bracket is looked at: [Order_ID] passes although the bare Order_ID does
    // not.
    if (First == u'[')
        return true;
    // Starts at 1 because the first unit is already in hand and is tested by the return below:
    // Orders passes, Order_ID fails in the loop and _Orders fails at the return.
    for (qsizetype i = 1; i < Size; ++i)
        if (Units[i].unicode() == u'_')
            return false;
    return First != u'_';
}

QString TvqMSAccessSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject, QStringLiteral("TvqQueryPropsAccessForm"));
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

int TvqMSAccessSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                        dac::Connection *Connection)
{
    // Without a metadata provider there is nothing to run the probe with, so the question goes
    // straight to the base class.
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, ServerDescriptorFor(ustMSAccess));
        const int answer = MSAccessIsSupportConnectedServer(env);
        // The value 3 is the probe's way of giving no verdict; other values are final and skip the
        // base class.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

bool TvqMSAccessSyntaxProvider::GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset,
                                               QString &Count) const
{
    // Both outputs are emptied before any early return, so a caller never sees old text next to a
    // false result. Offset stays empty even on success, as TOP has no way to skip rows.
    Offset.clear();
    Count.clear();
    if (!Statement || Statement->GetCount() != 1)
        return false;
    const TAccessSubQuerySelectExpressionExtender *extender =
        BlockExtender(dynamic_cast<TSQLSubQuerySelectExpression *>(Statement->GetItem(0)));
    if (!extender || !extender->Top)
        return false;
    // A TOP part without a count still returns true, with Count left empty. Otherwise TOP 10 gives
    // "10" and TOP 10 PERCENT gives "10 Percent".
    if (extender->Top->Count) {
        Count = extender->Top->Count->GetSQL(Statement->Context()->DefaultSQLBuilder());
        // A share of the rows is no row count.
        if (dynamic_cast<const TSQLSubQueryTopPercent *>(extender->Top.get()))
            Count += QStringLiteral(" Percent");
    }
    return true;
}

// Works on a clone from start to end: refuse what cannot be expressed, clone and unbind, wrap if
// there is not exactly one SELECT block, replace TOP, then bind the names anew. The caller's
// statement keeps its own TOP and bindings.
std::unique_ptr<TSQLSubSelectStatement>
TvqMSAccessSyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                const QString &Offset, const QString &Count)
{
    if (!Statement)
        return nullptr;
    // Trimmed first, so an offset of blanks counts as no offset.
    if (!Offset.trimmed().isEmpty())
        throw Exception(QStringLiteral("MS Access cannot skip rows of a query"));
    const bool hasCount = !Count.isEmpty();
    // The count is checked before the clone is made, and its upper limit is the largest 32-bit
    // signed integer, 2147483647.
    const std::int64_t count =
        hasCount ? static_cast<std::int64_t>(RowLimitNumber(Count, std::numeric_limits<std::int32_t>::max()))
                 : 0;
    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TvqBaseSQLContext *context = RequireSQLContext(copy.get());
    // TOP belongs to one block, so on a union it would limit just one branch. The union is bound,
    // its select list expanded and the whole wrapped, in that order, because the expansion works
    // on the union's own first block and not on the new outer one.
    if (copy->GetCount() != 1 || !dynamic_cast<TSQLSubQuerySelectExpression *>(copy->GetItem(0))) {
        RegisterNameBinding();
        copy->Fixup(nullptr);
        TvqBaseSyntaxProvider::ExpandSelectList(copy->GetFirstSelectExpression());
        copy = TvqBaseSyntaxProvider::WrapInSubQuery(std::move(copy));
    }
    // Looked up after the wrap, so for a union this is the outer block and TOP limits the combined
    // rows.
    TAccessSubQuerySelectExpressionExtender *extender = BlockExtender(copy->GetFirstSelectExpression());
    if (!extender)
        throw Exception(QStringLiteral("The statement has no MS Access TOP part"));
    // An earlier TOP goes in either case; with an empty Count this is the whole change.
    extender->Top.reset();
    if (hasCount) {
        auto top = std::make_unique<TSQLSubQueryTopRows>(context);
        // The SQL is made from the parsed number and not from the caller's text, so nothing but an
        // integer reaches the parser.
        top->Count.reset(context->ParseExpression(QString::number(count)));
        extender->Top.reset(std::move(top));
    }
    // The first Fixup, if it ran, came before the wrap and the new TOP, so the finished tree is
    // bound again.
    RegisterNameBinding();
    copy->Fixup(nullptr);
    return copy;
}

QString TvqMSAccessSyntaxProvider::FormatDateLiteral(const QDate &Value) const
{
    return QLatin1Char('#') + Value.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
}

QString TvqMSAccessSyntaxProvider::FormatTimeLiteral(const QTime &Value) const
{
    return QLatin1Char('#') + Value.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('#');
}

QString TvqMSAccessSyntaxProvider::FormatDateTimeLiteral(const QDateTime &Value) const
{
    // Compares the full time: 2024-01-31 00:00:00 is written #2024-01-31#, while half a second
    // past midnight differs from QTime(0, 0) and is written #2024-01-31 00:00:00#, since the
    // format carries no milliseconds.
    if (Value.time() == QTime(0, 0))
        return FormatDateLiteral(Value.date());
    return QLatin1Char('#') + Value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('#');
}

// The three Parse methods share one reader and do not check that the text fits the kind asked for.
// An empty literal looks the same as no literal, so it too goes to the base class.
QString TvqMSAccessSyntaxProvider::ParseDateLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadHashLiteral(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseDateLiteral(Expression) : text;
}

QString TvqMSAccessSyntaxProvider::ParseTimeLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadHashLiteral(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseTimeLiteral(Expression) : text;
}

QString TvqMSAccessSyntaxProvider::ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadHashLiteral(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseDateTimeLiteral(Expression) : text;
}

void RegisterMSAccessSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // A repeated call finds the name and leaves, so the list gets a single entry. The factory
    // makes a new provider without an owner at each call.
    if (list.FindByName(QStringLiteral("TvqMSAccessSyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqMSAccessSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqMSAccessSyntaxProvider()); }});
}
