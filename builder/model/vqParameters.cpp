/*
 * Lists the parameters found in a parsed SELECT statement. A load walks the statement's tree,
 * gathers the parameter nodes through a callback and builds one entry from each, without merging
 * equal names. Invalidating empties the list and drops its valid mark until the next load.
 */
#include "builder/model/vqParameters.h"

#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

// Gives an empty string when the token or the context is absent.
QString TokenText(const TastToken *Token, TastContextBase *Context)
{
    if (!Token || !Context)
        return QString();
    return const_cast<TastToken *>(Token)->GetSQL(Context->UnquotedSQLBuilder());
}

} // namespace

TvqParameter::TvqParameter(const TSQLExpressionParameter &Node)
    : Symbol(TokenText(Node.Prefix.get(), Node.Context())), Name(TokenText(Node.Name.get(), Node.Context())),
      DataType(static_cast<TFieldType>(Node.DataType)), CompareOperator(Node.CompareOperator),
      FieldName(Node.FieldName), SourceName(Node.SourceName), MetadataObject(Node.MetadataObject),
      MetadataField(Node.MetadataField), Number(Node.Number)
{
}

void TvqParametersList::AddNode(void *Data, TastNodeBase *Node)
{
    // Data carries the list through the plain callback; nodes of other kinds are passed over.
    if (auto *Parameter = dynamic_cast<TSQLExpressionParameter *>(Node))
        static_cast<TvqParametersList *>(Data)->FNodes.append(Parameter);
}

void TvqParametersList::LoadFromStatement(TSQLSelectStatement *Statement)
{
    Clear();
    if (Statement) {
        FNodes.clear();
        Statement->ForEachDescendant(&TvqParametersList::AddNode, this);
        for (TSQLExpressionParameter *Node : FNodes)
            FItems.push_back(std::make_unique<TvqParameter>(*Node));
        // These are bare pointers into the statement's tree, so they are dropped once the entries
        // are built.
        FNodes.clear();
    }
    // A null statement also ends here, as a valid, empty list.
    MarkValid();
}

void TvqParametersList::Invalidate()
{
    FValid = false;
    Clear();
}

TvqParameter *TvqParametersList::GetItem(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[static_cast<size_t>(Index)].get();
}
