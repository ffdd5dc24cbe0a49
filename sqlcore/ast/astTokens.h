// Tokens and layout nodes: keywords, symbols, numbers, strings, built-in names, identifiers, spaces, new
// lines.
#pragma once

#include "sqlcore/ast/astNode.h"

namespace pugi {
class xml_node;
}

// One token with its text. The base writes its text raw through WriteIdentifier.
class TastToken : public TastNode
{
    AST_CLASS(TastToken, TastNode)
public:
    // Inline, as every constructor of the node chain: a parse makes tokens by the hundred.
    explicit TastToken(TastContextBase *Context) : TastNode(Context) {}
    // The text is moved in from the caller's string (make_unique binds it without a temporary).
    TastToken(TastContextBase *Context, QString &&Text) : TastNode(Context), FText(std::move(Text)) {}
    // A token of class T holding Text. Texts are taken by value, so that a caller's temporary moves in.
    // A class that keeps SetText as it is gets its text as it is made, without the call.
    template <class T> static std::unique_ptr<T> CreateWithText(TastContextBase *Context, QString Text)
    {
        if constexpr (std::is_same_v<decltype(&T::SetText), void (TastToken::*)(QString)> &&
                      std::is_constructible_v<T, TastContextBase *, QString &&>) {
            return std::make_unique<T>(Context, std::move(Text));
        } else {
            auto Token = std::make_unique<T>(Context);
            Token->SetText(std::move(Text));
            return Token;
        }
    }

    const QString &Text() const { return FText; }
    virtual void SetText(QString Text);
    void Assign(const TPersistent *Source) override;
    // The same text.
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    QString FText;
};

class TastTokenSymbol : public TastToken
{
    AST_CLASS(TastTokenSymbol, TastToken)
public:
    using TastToken::TastToken;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A keyword held in first-upper spelling ("Select"); the builder's KeywordFormat decides the case written.
class TastTokenKeyword : public TastToken
{
    AST_CLASS(TastTokenKeyword, TastToken)
public:
    using TastToken::TastToken;
    // The same text in any letter case: the builder cases keywords its own way.
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A built-in name (aggregate and function names).
class TastTokenBuiltin : public TastToken
{
    AST_CLASS(TastTokenBuiltin, TastToken)
public:
    using TastToken::TastToken;
    // The same text in any letter case, as built-in names are read.
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

class TastTokenNumber : public TastToken
{
    AST_CLASS(TastTokenNumber, TastToken)
public:
    using TastToken::TastToken;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A string literal with its quotes, as parsed.
class TastTokenString : public TastToken
{
    AST_CLASS(TastTokenString, TastToken)
public:
    using TastToken::TastToken;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// An identifier: the raw name (no quotes, no doubled quote characters) and whether its letter case
// counts. Quoting is decided only when it is written (see DoBuildSQL).
class TastTokenIdentifier : public TastToken
{
    AST_CLASS(TastTokenIdentifier, TastToken)
public:
    explicit TastTokenIdentifier(TastContextBase *Context)
        : TastToken(Context), FQuotingEpoch(EpochOf(Context))
    {
    }
    // CreateWithKnownQuoting's node.
    TastTokenIdentifier(TastContextBase *Context, QString &&Name, bool ValidUnquoted)
        : TastToken(Context, std::move(Name)), FValidUnquoted(ValidUnquoted), FQuotingEpoch(EpochOf(Context))
    {
    }
    // A raw name.
    static std::unique_ptr<TastTokenIdentifier> CreateWithName(TastContextBase *Context, QString Name,
                                                               bool CaseSensitive);
    // From SQL text as written, quoted or not.
    static std::unique_ptr<TastTokenIdentifier> CreateFromText(TastContextBase *Context, const QString &Text);
    // A name not case sensitive whose validity as an unquoted identifier the caller already knows (a
    // tree builder holding a plain identifier token of the context's own scanner), so the context is
    // not asked again. Inline, as the constructors: builders make one for most names they read.
    static std::unique_ptr<TastTokenIdentifier> CreateWithKnownQuoting(TastContextBase *Context, QString Name,
                                                                       bool ValidUnquoted)
    {
        return std::make_unique<TastTokenIdentifier>(Context, std::move(Name), ValidUnquoted);
    }

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
    // The raw name is one valid unquoted identifier of the context's dialect. Checked again when the
    // dialect changed since (a node without a registry slot is not told of the change).
    bool ValidUnquoted() const
    {
        const TastContextBase *Ctx = Context();
        if (Ctx && FQuotingEpoch != EpochOf(Ctx))
            const_cast<TastTokenIdentifier *>(this)->CheckQuoting();
        return FValidUnquoted;
    }

    void SetText(QString Text) override;
    // Empty text: an empty name; otherwise the context's reading of the SQL text (as written).
    void SetFromText(const QString &Text);
    void Clear();
    bool IsEmpty() const { return FText.isEmpty(); }
    void CheckQuoting();

    void Assign(const TPersistent *Source) override;
    // The same name: two quoted names of the same text, two plain ones alike but for letter case, a plain
    // one the dialect folds to the quoted one's text ("ABC" and abc where unquoted names are upper-cased),
    // or, where the dialect has no folding rule, this plain name read back quoted.
    bool SameValues(const TastNodeBase &Other) const override;
    void SyntaxProviderChanged() override;
    // Quotes when the builder's QuoteIdentifiers asks for it (icAll), or, under icIfNeed, when the
    // name is no valid unquoted identifier or its exact case would be lost; nothing for an empty name.
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

    // Appends to Parent an element named ElementName with the attributes "name" and "case_sens"
    // ("1"/"0"), and returns it.
    pugi::xml_node SaveToXML(pugi::xml_node Parent, const QString &ElementName) const;
    // Absent attributes leave the fields unchanged.
    void LoadFromXML(pugi::xml_node Element);

private:
    static uint32_t EpochOf(const TastContextBase *Context)
    {
        return Context ? static_cast<uint32_t>(Context->ExtenderEpoch()) : 0u;
    }
    bool FCaseSensitive = false;
    bool FValidUnquoted = false;
    // The extender epoch (its low half) FValidUnquoted holds for.
    uint32_t FQuotingEpoch;
};

// A request for a space of a break level (3: an ordinary space).
class TastNodeSpace : public TastNode
{
    AST_CLASS(TastNodeSpace, TastNode)
public:
    explicit TastNodeSpace(TastContextBase *Context) : TastNode(Context) {}
    static std::unique_ptr<TastNodeSpace> CreateWithKind(TastContextBase *Context, int Kind);
    int Kind() const { return FKind; }
    void SetKind(int Kind) { FKind = Kind; }
    void Assign(const TPersistent *Source) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

private:
    int FKind = 3;
};

class TastNodeNewLine : public TastNode
{
    AST_CLASS(TastNodeNewLine, TastNode)
public:
    using TastNode::TastNode;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
