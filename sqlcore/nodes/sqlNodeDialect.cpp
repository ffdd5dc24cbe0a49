/*
 * Gives the default answers to the dialect questions and finds the object that answers them for a
 * context. Nodes enter through NodeDialect, which reuses the thread's last result or searches
 * again: the context itself, then its syntax provider, then one shared base object. The function
 * name checks reduce a qualified name to its single part and compare that with the virtual lists,
 * so a dialect can replace a list or just the lookup.
 */
#include "sqlcore/nodes/sqlNodeDialect.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"

#include <typeinfo>

// The base writes nothing around the call. A dialect that opens a bracket here must close it in
// WriteTableFunctionEnd.
void TSQLNodeDialect::WriteTableFunctionBegin(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) const
{
    Q_UNUSED(Builder);
    Q_UNUSED(Format);
}

void TSQLNodeDialect::WriteTableFunctionEnd(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) const
{
    Q_UNUSED(Builder);
    Q_UNUSED(Format);
}

QStringList TSQLNodeDialect::GetComparisonOperators() const
{
    return {QStringLiteral("="), QStringLiteral(">"),  QStringLiteral(">="),
            QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("<>")};
}

// Text must equal a whole list entry. With the base list "<>" is a comparison, while "!=" is not.
bool TSQLNodeDialect::IsComparisonOperator(const QString &Text) const
{
    return GetComparisonOperators().contains(Text, Qt::CaseInsensitive);
}

QStringList TSQLNodeDialect::GetAggregateFunctions() const
{
    return {QStringLiteral("Avg"), QStringLiteral("Count"), QStringLiteral("Max"), QStringLiteral("Min"),
            QStringLiteral("Sum")};
}

QStringList TSQLNodeDialect::GetAsteriskAggregateFunctions() const
{
    return {QStringLiteral("Count")};
}

namespace {
// The text of a one-part name without DB link; empty for any other name.
QString OnePartText(const TSQLQualifiedName &Name)
{
    // A name such as s.Sum or one with a DB link gives an empty text, which both callers take as
    // not listed.
    if (Name.GetCount() != 1 || !IsEmptyQualifiedName(Name.DBLink.get()))
        return {};
    auto *Token = dynamic_cast<TastToken *>(Name.GetItem(0));
    return Token ? Token->Text() : QString();
}
} // namespace

bool TSQLNodeDialect::IsKnownAggregate(const TSQLQualifiedName &Name) const
{
    const QString Text = OnePartText(Name);
    return !Text.isEmpty() && IsListedAggregate(Text);
}

bool TSQLNodeDialect::IsListedAggregate(const QString &Text) const
{
    return GetAggregateFunctions().contains(Text, Qt::CaseInsensitive) ||
           GetExtraAggregateFunctions().contains(Text, Qt::CaseInsensitive) ||
           GetAsteriskAggregateFunctions().contains(Text, Qt::CaseInsensitive);
}

QString TSQLNodeDialect::BuiltinFunctionSpelling(const TSQLQualifiedName &Name) const
{
    const QString Text = OnePartText(Name);
    return Text.isEmpty() ? QString() : ListedBuiltinSpelling(Text);
}

QString TSQLNodeDialect::ListedBuiltinSpelling(const QString &Text) const
{
    for (const QString &Listed : GetBuiltinFunctionNames())
        if (Listed.compare(Text, Qt::CaseInsensitive) == 0)
            return Listed;
    return {};
}

namespace {
const TSQLNodeDialect &FindNodeDialect(const TastContextBase *Context)
{
    static const TSQLNodeDialect Base;
    // A cross cast: it finds contexts that derive from both classes and gives null for a null
    // Context.
    if (const auto *Dialect = dynamic_cast<const TSQLNodeDialect *>(Context))
        return *Dialect;
    if (const TSQLNodeDialect *Dialect = ContextNodeDialect(Context))
        return *Dialect;
    return Base;
}
} // namespace

int TSQLNodeDialect::ColumnQualifierParts(const TSQLQualifiedName &Name) const
{
    const int Count = Name.GetCount();
    auto isEmpty = [&Name](int I) { return !Name.GetItem(I) || Name.GetItem(I)->Text().isEmpty(); };
    // Item 0 is the rightmost part. For db..t the items are t, empty, db: if empty parts are not
    // held, the loop stops at index 1 and only t qualifies; otherwise all 3 parts count. For ..t
    // the last item is empty, so the opening rule decides between 3 and 1.
    if (ColumnQualifierHoldsEmptyParts() &&
        (Count == 0 || !isEmpty(Count - 1) || ColumnQualifierOpensWithEmptyPart()))
        return Count;
    for (int I = 0; I < Count; ++I)
        if (isEmpty(I))
            return I;
    return Count;
}

// Nodes ask at every write; the answer depends only on the context's address and class (the answerers
// of SQL contexts are kept per address), so the thread remembers the last one.
const TSQLNodeDialect &NodeDialect(const TastContextBase *Context)
{
    // typeid on a dereferenced null pointer throws std::bad_typeid, so null never reaches the
    // remembered values.
    if (!Context)
        return FindNodeDialect(Context);
    thread_local const TastContextBase *LastContext = nullptr;
    thread_local const std::type_info *LastClass = nullptr;
    thread_local const TSQLNodeDialect *LastDialect = nullptr;
    const std::type_info *Class = &typeid(*Context);
    // The class is compared as well, because a new context of another class may get the address of
    // a destroyed one.
    if (Context != LastContext || Class != LastClass) {
        LastDialect = &FindNodeDialect(Context);
        LastContext = Context;
        LastClass = Class;
    }
    return *LastDialect;
}
