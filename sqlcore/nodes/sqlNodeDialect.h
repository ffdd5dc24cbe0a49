// TSQLNodeDialect: the dialect questions that statement, FROM and expression nodes ask while they write.
#pragma once

#include <QString>
#include <QStringList>

class TastContextBase;
class TSQLBuilder;
class TSQLBuilderSelectFormat;
class TSQLQualifiedName;
class TvqMetadataContainer;
class TvqMetadataFieldsList;
namespace dac {
class Connection;
}

// The node families ask their context about the dialect beyond what the context base answers
// (identifier rules, name comparison). A context that knows a dialect derives from this class as well
// and answers from its syntax provider; a context without one gets these answers, which are the base
// syntax provider's.
class TSQLNodeDialect
{
public:
    virtual ~TSQLNodeDialect() = default;

    virtual bool AsKeywordRequiredInExpressionAlias() const { return false; }
    virtual bool AsKeywordRequiredInObjectAlias() const { return false; }
    virtual bool InnerKeywordRequired() const { return true; }
    virtual bool OuterKeywordRequired() const { return false; }
    virtual bool GetBracketsInComplexJoinMandatory() const { return false; }
    virtual bool ProcedureNeedsParentheses() const { return true; }
    virtual bool IsSystemNaming() const { return false; }
    virtual bool ColumnQualifierHoldsEmptyParts() const { return true; }
    virtual bool ColumnQualifierOpensWithEmptyPart() const { return true; }
    // How many parts of a source's name, from the right, qualify its columns: all of them, or where the
    // dialect's column references cannot skip a part (Informix reads db..t but not db..t.c), or not the
    // first one (PostgreSQL reads ..t.c as '.' '.' t.c), those after the skipped one nearest the
    // column, the name the source is known by (t.c).
    int ColumnQualifierParts(const TSQLQualifiedName &Name) const;
    // Written around a table function call ("TABLE(" ... ")" in some dialects).
    virtual void WriteTableFunctionBegin(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) const;
    virtual void WriteTableFunctionEnd(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) const;

    // Operators whose binary node is a condition; compared without regard to letter case.
    virtual QStringList GetComparisonOperators() const;
    bool IsComparisonOperator(const QString &Text) const;

    // Function name lists, by one-part names compared without regard to letter case.
    virtual QStringList GetAggregateFunctions() const;
    virtual QStringList GetExtraAggregateFunctions() const { return {}; }
    virtual QStringList GetAsteriskAggregateFunctions() const;
    virtual QStringList GetBuiltinFunctionNames() const { return {}; }
    // The context's metadata container; null without one.
    virtual TvqMetadataContainer *MetadataContainer() const { return nullptr; }
    // The query that returns the columns of a FROM source's text, or of a procedure call with the given
    // argument text; an empty text when the dialect has none.
    virtual QString GetQueryToLoadFields(const QString &ObjectText) const
    {
        Q_UNUSED(ObjectText);
        return {};
    }
    virtual QString GetQueryToLoadProcedureFields(const QString &ProcedureName,
                                                  const QString &Arguments) const
    {
        Q_UNUSED(ProcedureName);
        Q_UNUSED(Arguments);
        return {};
    }
    // Runs SQL and fills Fields with the columns of its result; nothing without a metadata provider.
    virtual void LoadObjectFields(dac::Connection *Connection, const QString &SQL,
                                  TvqMetadataFieldsList *Fields) const
    {
        Q_UNUSED(Connection);
        Q_UNUSED(SQL);
        Q_UNUSED(Fields);
    }

    // A one-part name without DB link that is one of the aggregates above.
    bool IsKnownAggregate(const TSQLQualifiedName &Name) const;
    // The listed spelling of a built-in function name, or an empty text when it is none.
    QString BuiltinFunctionSpelling(const TSQLQualifiedName &Name) const;

protected:
    // The first listed name equal to Text in any case, or an empty text; dialects that keep their list
    // answer from a table instead of reading the list each time.
    virtual QString ListedBuiltinSpelling(const QString &Text) const;
    // Whether Text is in one of the three aggregate lists, in any letter case; dialects that keep the
    // lists answer from them instead of making them each time.
    virtual bool IsListedAggregate(const QString &Text) const;
};

// The dialect of Context: the context itself when it answers dialect questions, a parse context's
// syntax provider, else the base answers.
const TSQLNodeDialect &NodeDialect(const TastContextBase *Context);
// The answers of a parse context (null for any other context).
const TSQLNodeDialect *ContextNodeDialect(const TastContextBase *Context);
