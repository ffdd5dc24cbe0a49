// The MySQL parts the shared syntax tree does not model: XOR, a statement's LIMIT after a bracketed last
// term, the INTO OUTFILE / INTO DUMPFILE target of a SELECT block, and the extenders that hold and write
// the block's options, LIMIT, PROCEDURE and locking clause, WITH ROLLUP, and a string literal's
// character-set introducer and COLLATE.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"

#include <cstdint>

// "x Xor y": the exclusive OR, which binds looser than AND and tighter than OR; "x Xor y Xor z" nests
// from the left.
class TMYSQLExpressionXor : public TSQLExpressionLogicalOperation
{
    AST_CLASS(TMYSQLExpressionXor, TSQLExpressionLogicalOperation)
public:
    using TSQLExpressionLogicalOperation::TSQLExpressionLogicalOperation;
    TastField<TSQLExpressionItem> Right;
    bool BindsLooserThanAnd() const override { return true; }
    // As the operation's for the left operand, and on both sides as in an AND or OR list: a criterion
    // typed as "> 1 Xor < 5" leaves the subject out of each.
    void RemoveSubject(TSQLExpressionItem *Expression) override;
    void RestoreSubject(TSQLExpressionItem *Expression) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A statement whose union ends in a bracketed term and is limited as a whole:
// "... UNION (SELECT ...) [ORDER BY ...] LIMIT n". Made only for such a statement, so that every other
// one stays a plain TSQLSelectStatement.
class TMYSQLSelectStatement : public TSQLSelectStatement
{
    AST_CLASS(TMYSQLSelectStatement, TSQLSelectStatement)
public:
    using TSQLSelectStatement::TSQLSelectStatement;
    // A TSQLLimit, TSQLOffsetLimit or TSQLLimitOffset.
    TastField<TastNode> LimitClause;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A string-literal node holding Value quoted for MySQL: quotes doubled and backslashes escaped, so that
// any text (a file name, a line terminator) reads back as itself.
std::unique_ptr<TastTokenString> MySQLStringLiteral(TastContextBase *Context, const QString &Value);

// The INTO target of a SELECT block; only its two subclasses are made.
class TMYSQLSelectIntoFile : public TastNode
{
    AST_CLASS(TMYSQLSelectIntoFile, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastTokenString> FileName;
};

// "Into Outfile 'f' [Fields ...] [Lines ...]".
class TMYSQLSelectIntoOutfile : public TMYSQLSelectIntoFile
{
    AST_CLASS(TMYSQLSelectIntoOutfile, TMYSQLSelectIntoFile)
public:
    using TMYSQLSelectIntoFile::TMYSQLSelectIntoFile;
    TastField<TastTokenString> FieldsTerminatedBy;
    TastField<TastTokenString> FieldsEnclosedBy;
    TastField<TastTokenString> FieldsEscapedBy;
    TastField<TastTokenString> LinesStartingBy;
    TastField<TastTokenString> LinesTerminatedBy;
    bool FieldsEnclosedOptionally = false;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Into Dumpfile 'f'".
class TMYSQLSelectIntoDumpFile : public TMYSQLSelectIntoFile
{
    AST_CLASS(TMYSQLSelectIntoDumpFile, TMYSQLSelectIntoFile)
public:
    using TMYSQLSelectIntoFile::TMYSQLSelectIntoFile;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The SELECT options, by bit.
enum TMySQLSelectOption : std::uint8_t {
    msoHighPriority,
    msoStraightJoin,
    msoSmallResult,
    msoBigResult,
    msoBufferResult,
    msoCache,
    msoNoCache,
    msoCalcFoundRows,
};

// The MySQL parts of one SELECT block; it writes the whole block.
class TMYSQLSubQuerySelectExpressionExtender : public TastExtender
{
    AST_CLASS(TMYSQLSubQuerySelectExpressionExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    // Bit i set: option i of TMySQLSelectOption.
    std::uint8_t SelectOptions = 0;
    TastField<TMYSQLSelectIntoFile> IntoClause;
    // A TSQLLimit, TSQLOffsetLimit or TSQLLimitOffset.
    TastField<TastNode> LimitClause;
    TastField<TSQLExpressionItem> ProcedureClause;
    // 0 none, 1 FOR UPDATE, 2 LOCK IN SHARE MODE.
    std::uint8_t LockMode = 0;

    bool HasOption(TMySQLSelectOption Option) const { return (SelectOptions >> Option) & 1; }
    void SetOption(TMySQLSelectOption Option, bool Value)
    {
        if (Value)
            SelectOptions |= static_cast<std::uint8_t>(1u << Option);
        else
            SelectOptions &= static_cast<std::uint8_t>(~(1u << Option));
    }
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a block without the clauses that
    // BuildNodeSQL leaves out (WINDOW, the trailing clause, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// GROUP BY ... WITH ROLLUP.
class TMYSQLGroupByListExtender : public TastOptionalExtender
{
    AST_CLASS(TMYSQLGroupByListExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    bool WithRollup = false;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// _charset'text' COLLATE name.
class TMYSQLastTokenStringExtender : public TastOptionalExtender
{
    AST_CLASS(TMYSQLastTokenStringExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    TastField<TastTokenIdentifier> CharsetIntroducer;
    TastField<TastTokenIdentifier> Collation;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
