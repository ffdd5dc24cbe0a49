/*
 * Applies include and exclude masks to metadata objects in two ways: as SQL condition text for a
 * query, and as a test on names in memory. The SQL path runs from BuildCondition through LikeTest
 * and SchemaLikeTest to ConvertFilterMask, which turns a mask into a like pattern; the memory path
 * runs from Matches through MatchesNames to the masks of the items. Both keep an object that an
 * include item for its kind matches, or whose kind has no include item, unless an exclude item
 * matches it too. On the SQL side an empty text means "no restriction", and the helpers pass it on
 * as such.
 */
#include "sqlcore/metadata/vqMetadataFilter.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqMask.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqMetadataContextOps.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqMetadataObject.h"

namespace {

// Being a character without case, it comes through the upper function unchanged, so the escape
// clause still names the character that stands in the pattern.
const QChar kLikeEscape = QLatin1Char('!');

// Just these two exact texts count: "%%" still gets a like test. Writing no test for a trivial
// mask also keeps the rows whose column is NULL, which a like '%' would drop.
bool IsTrivialMask(const QString &mask)
{
    return mask.isEmpty() || mask == QLatin1String("%");
}

// One LIKE test of a column against a mask, or an empty text when the mask matches everything.
// negate: the test is written with "not like" (the form the catalog queries have always used for a
// single-mask exclude item).
QString LikeTest(const QString &column, const QString &mask, bool caseSensitive, bool negate,
                 const QString &upperFunction, const QString &manyText, const QString &oneText)
{
    if (IsTrivialMask(mask))
        return QString();
    bool escaped = false;
    const QString pattern = ConvertFilterMask(mask, manyText, oneText, kLikeEscape, &escaped);
    const QString like = negate ? QStringLiteral(" not like ") : QStringLiteral(" like ");
    QString test;
    // When case does not matter, column and pattern both go through the upper function in the
    // query, so the database's own rules do the case conversion on both sides.
    if (caseSensitive)
        test = QLatin1Char('(') + column + like + SQLQuote(pattern);
    else
        test = QLatin1Char('(') + upperFunction + QLatin1Char('(') + column + QLatin1Char(')') + like +
               upperFunction + QLatin1Char('(') + SQLQuote(pattern) + QLatin1Char(')');
    // Without escapes in the pattern the clause is left out, and a "!" in the mask then stands for
    // itself.
    if (escaped)
        test += QStringLiteral(" escape ") + SQLQuote(QString(kLikeEscape));
    test += QLatin1Char(')');
    return test;
}

bool MaskMatches(const QString &text, const QString &mask, bool caseSensitive);

// A catalog may return NULL for the schema, which in memory is the empty name. The schema test gives
// NULL the answer the empty name gets. exact: the test sits under a not(), where "unknown" would stay
// unknown, so it must be true or false; elsewhere unknown drops the row just as false does.
QString SchemaLikeTest(const QString &column, const QString &mask, bool caseSensitive, bool negate,
                       bool exact, const QString &upperFunction, const QString &manyText,
                       const QString &oneText)
{
    const QString test = LikeTest(column, mask, caseSensitive, negate, upperFunction, manyText, oneText);
    if (test.isEmpty())
        return test;
    // For example, the mask "sys" with negate: the empty name does not match, false != true, and
    // NULL passes through "(s is null or (s not like 'sys'))".
    const bool nullPasses = MaskMatches(QString(), mask, caseSensitive) != negate;
    if (nullPasses)
        return QLatin1Char('(') + column + QStringLiteral(" is null or ") + test + QLatin1Char(')');
    // For a NULL schema and a matching name, not(unknown and true) would stay unknown and drop a
    // row that memory keeps. With the guard the inner test is false, so the not() gives true.
    if (exact)
        return QLatin1Char('(') + column + QStringLiteral(" is not null and ") + test + QLatin1Char(')');
    return test;
}

// Two empty tests give an empty text. The joined text has no outer parentheses: it may stand
// beside "or", since "and" binds tighter, but it must be wrapped before a not() is put in front.
QString JoinTests(const QString &a, const QString &b)
{
    if (!a.isEmpty() && !b.isEmpty())
        return QLatin1Char('(') + a + QStringLiteral(")and(") + b + QLatin1Char(')');
    return a.isEmpty() ? b : a;
}

bool MaskMatches(const QString &text, const QString &mask, bool caseSensitive)
{
    return IsTrivialMask(mask) || MatchesMask(text, mask, caseSensitive, QLatin1Char('_'), QLatin1Char('%'));
}

} // namespace

// Copies the criteria alone; the filter that the item was created for is not touched, so an item
// copied into another filter stays with its new one.
void TvqMetadataFilterItem::Assign(const TvqMetadataFilterItem &source)
{
    ApplyFor = source.ApplyFor;
    SchemaMask = source.SchemaMask;
    SchemaMaskCaseSensitive = source.SchemaMaskCaseSensitive;
    ObjectMask = source.ObjectMask;
    ObjectMaskCaseSensitive = source.ObjectMaskCaseSensitive;
    Exclude = source.Exclude;
}

bool TvqMetadataFilterItem::MatchesNames(const QString &schemaName, const QString &objectName) const
{
    return MaskMatches(schemaName, SchemaMask, SchemaMaskCaseSensitive) &&
           MaskMatches(objectName, ObjectMask, ObjectMaskCaseSensitive);
}

// The filter owns the item. The returned pointer holds until the item is deleted or Assign
// replaces the items.
TvqMetadataFilterItem *TvqMetadataFilter::Add()
{
    m_items.push_back(std::make_unique<TvqMetadataFilterItem>(this));
    return m_items.back().get();
}

// The index is not checked: it must be from 0 to Count() - 1. Deleting destroys the item and
// shifts the later ones down by one.
void TvqMetadataFilter::Delete(int index)
{
    m_items.erase(m_items.begin() + index);
}

void TvqMetadataFilter::Assign(const TvqMetadataFilter &source)
{
    // Clearing first would destroy the very items to be copied when a filter is assigned to
    // itself.
    if (&source == this)
        return;
    m_items.clear();
    for (const auto &item : source.m_items)
        Add()->Assign(*item);
}

// Text within [ ] or double quotes is a literal run, whose delimiters are dropped; outside runs
// "%" becomes manyText and "_" becomes oneText. With "!" as the escape and "%" as manyText,
// "[a_b]!%" gives "a!_b!!%" and sets escaped. A null escapeChar turns escaping off, and escaped
// may be null.
QString ConvertFilterMask(const QString &mask, const QString &manyText, const QString &oneText,
                          QChar escapeChar, bool *escaped)
{
    // First pass: does a literal run hold a wildcard character that must stay literal in SQL?
    bool needsEscape = false;
    if (!escapeChar.isNull()) {
        QChar runEnd;
        for (QChar c : mask) {
            if (!runEnd.isNull()) {
                if (c == runEnd)
                    runEnd = QChar();
                else if (c == QLatin1Char('%') || c == QLatin1Char('_'))
                    needsEscape = true;
            } else if (c == QLatin1Char('['))
                runEnd = QLatin1Char(']');
            else if (c == QLatin1Char('"'))
                runEnd = QLatin1Char('"');
        }
    }
    if (escaped)
        *escaped = needsEscape;

    QString result;
    result.reserve(mask.size());
    QChar runEnd;
    // This pass must follow runs just as the first one does, or the escapes would not fit what was
    // reported in escaped. An unclosed run reaches to the end of the mask.
    for (QChar c : mask) {
        if (!runEnd.isNull()) {
            if (c == runEnd) {
                runEnd = QChar();
                continue;
            }
            if (needsEscape && (c == QLatin1Char('%') || c == QLatin1Char('_') || c == escapeChar))
                result += escapeChar;
            result += c;
            continue;
        }
        if (c == QLatin1Char('['))
            runEnd = QLatin1Char(']');
        else if (c == QLatin1Char('"'))
            runEnd = QLatin1Char('"');
        else if (c == QLatin1Char('%'))
            result += manyText;
        else if (c == QLatin1Char('_'))
            result += oneText;
        else {
            // Once the pattern has an escape clause, the escape character must be doubled outside
            // runs as well, or it would be read as escaping what follows it.
            if (needsEscape && c == escapeChar)
                result += escapeChar;
            result += c;
        }
    }
    return result;
}

// Include tests are joined with "or", exclude tests with "and", and the two parts with "and". The
// tests begin and end with parentheses, which is why the joining words need no spaces. A null
// filter, or one without items for the kind, gives an empty text.
QString BuildCondition(const TvqMetadataFilter *filter, const QString &upperFunction,
                       const QString &schemaColumn, const QString &objectColumn,
                       TvqMetadataFilterApplyFor kind, const QString &manyText, const QString &oneText)
{
    if (!filter)
        return QString();
    QString includePart;
    bool includeAll = false;
    QString excludePart;
    bool excludeAll = false;
    for (int i = 0; i < filter->Count(); ++i) {
        const TvqMetadataFilterItem *item = filter->GetItem(i);
        if (!item->AppliesTo(kind))
            continue;
        const bool schemaTrivial = IsTrivialMask(item->SchemaMask);
        const bool objectTrivial = IsTrivialMask(item->ObjectMask);
        if (!item->Exclude) {
            const QString test =
                JoinTests(SchemaLikeTest(schemaColumn, item->SchemaMask, item->SchemaMaskCaseSensitive, false,
                                         false, upperFunction, manyText, oneText),
                          LikeTest(objectColumn, item->ObjectMask, item->ObjectMaskCaseSensitive, false,
                                   upperFunction, manyText, oneText));
            // An item without masks includes every object, so the include part restricts nothing.
            if (test.isEmpty())
                includeAll = true;
            else
                includePart += (includePart.isEmpty() ? QString() : QStringLiteral("or")) + test;
            continue;
        }
        QString test;
        if (schemaTrivial && objectTrivial) {
            // In memory such an item excludes every object of its kinds; so does the SQL.
            excludeAll = true;
            test = QStringLiteral("(1=0)");
        } else if (schemaTrivial || objectTrivial) {
            // With a single mask to test, "not like" does the work of a not() around it.
            // SchemaLikeTest can do without exact here, since unknown at this level drops the row
            // as false does.
            test = schemaTrivial
                       ? LikeTest(objectColumn, item->ObjectMask, item->ObjectMaskCaseSensitive, true,
                                  upperFunction, manyText, oneText)
                       : SchemaLikeTest(schemaColumn, item->SchemaMask, item->SchemaMaskCaseSensitive, true,
                                        false, upperFunction, manyText, oneText);
        } else {
            // Excluded are the objects that match both masks, as in memory: not (schema like and name like).
            test = QStringLiteral("(not(") +
                   JoinTests(SchemaLikeTest(schemaColumn, item->SchemaMask, item->SchemaMaskCaseSensitive,
                                            false, true, upperFunction, manyText, oneText),
                             LikeTest(objectColumn, item->ObjectMask, item->ObjectMaskCaseSensitive, false,
                                      upperFunction, manyText, oneText)) +
                   QStringLiteral("))");
        }
        excludePart += (excludePart.isEmpty() ? QString() : QStringLiteral("and")) + test;
    }
    // One such item settles the exclude part, so the tests of the other exclude items are dropped
    // as redundant.
    if (excludeAll)
        excludePart = QStringLiteral("(1=0)");
    // The include tests are alternatives: beside an item that takes everything, the tests of the
    // others must go, or they would narrow the result.
    if (includeAll)
        includePart.clear();
    if (!includePart.isEmpty() && !excludePart.isEmpty())
        return QLatin1Char('(') + includePart + QStringLiteral(")and(") + excludePart + QLatin1Char(')');
    return includePart.isEmpty() ? excludePart : includePart;
}

// The order of the items does not matter: a matching exclude item wins over a matching include
// item wherever it stands in the list.
bool MatchesNames(const TvqMetadataFilter *filter, TvqMetadataFilterApplyFor kind, const QString &schemaName,
                  const QString &objectName)
{
    if (!filter || filter->Count() == 0)
        return true;
    bool includeApplied = false;
    bool included = false;
    for (int i = 0; i < filter->Count() && !included; ++i) {
        const TvqMetadataFilterItem *item = filter->GetItem(i);
        if (item->Exclude || !item->AppliesTo(kind))
            continue;
        includeApplied = true;
        included = item->MatchesNames(schemaName, objectName);
    }
    // Include items of other kinds do not count: a filter that includes tables alone leaves views
    // unrestricted by its include items.
    if (includeApplied && !included)
        return false;
    for (int i = 0; i < filter->Count(); ++i) {
        const TvqMetadataFilterItem *item = filter->GetItem(i);
        if (item->Exclude && item->AppliesTo(kind) && item->MatchesNames(schemaName, objectName))
            return false;
    }
    return true;
}

QString BuildCondition(const TvqMetadataFilter *filter, TastContextBase *context, const QString &schemaColumn,
                       const QString &objectColumn, TvqMetadataFilterApplyFor kind, const QString &manyText,
                       const QString &oneText)
{
    return BuildCondition(filter, vqctx::UpperFunctionName(context), schemaColumn, objectColumn, kind,
                          manyText, oneText);
}

// The object's class decides its kind. An object of another class passes whatever the filter says,
// and so does a null one, since each cast then gives null.
bool Matches(const TvqMetadataFilter *filter, const TvqMetadataObject *object)
{
    TvqMetadataFilterApplyFor kind;
    if (dynamic_cast<const TvqMetadataTable *>(object))
        kind = mfTables;
    else if (dynamic_cast<const TvqMetadataView *>(object))
        kind = mfViews;
    else if (dynamic_cast<const TvqMetadataProcedure *>(object))
        kind = mfProcedures;
    else if (dynamic_cast<const TvqMetadataSynonym *>(object))
        kind = mfSynonyms;
    else
        return true;
    return MatchesNames(filter, kind, vqnames::Text(object->Schema()), vqnames::Text(object->Name()));
}
