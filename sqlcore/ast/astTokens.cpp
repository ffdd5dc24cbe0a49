#include "sqlcore/ast/astTokens.h"

#include "sqlcore/ast/astAssignSource.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astIdentifierWriting.h"
#include "sqlcore/ast/vqSQLBuilder.h"

#include <algorithm>
#include <pugixml.hpp>

AST_DEFINE_CLASS(TastToken)
AST_DEFINE_CLASS(TastTokenSymbol)
AST_DEFINE_CLASS(TastTokenKeyword)
AST_DEFINE_CLASS(TastTokenBuiltin)
AST_DEFINE_CLASS(TastTokenNumber)
AST_DEFINE_CLASS(TastTokenString)
AST_DEFINE_CLASS(TastTokenIdentifier)
AST_DEFINE_CLASS(TastNodeSpace)
AST_DEFINE_CLASS(TastNodeNewLine)

void TastToken::SetText(QString Text)
{
    FText = std::move(Text);
}

void TastToken::Assign(const TPersistent *Source)
{
    TastNode::Assign(Source);
    if (const auto *Src = astAssignSource<TastToken>(*this, Source))
        FText = Src->FText;
}

bool TastToken::SameValues(const TastNodeBase &Other) const
{
    return TastNode::SameValues(Other) && FText == static_cast<const TastToken &>(Other).FText;
}

bool TastTokenKeyword::SameValues(const TastNodeBase &Other) const
{
    return TastNode::SameValues(Other) &&
           FText.compare(static_cast<const TastToken &>(Other).Text(), Qt::CaseInsensitive) == 0;
}

bool TastTokenBuiltin::SameValues(const TastNodeBase &Other) const
{
    return TastNode::SameValues(Other) &&
           FText.compare(static_cast<const TastToken &>(Other).Text(), Qt::CaseInsensitive) == 0;
}

void TastToken::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->WriteIdentifier(FText);
}

void TastTokenSymbol::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->WriteSymbol(FText);
}

void TastTokenKeyword::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->WriteKeyword(FText);
}

void TastTokenBuiltin::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->WriteBuiltin(FText);
}

void TastTokenNumber::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->WriteNumber(FText);
}

void TastTokenString::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->WriteString(FText);
}

// ---------------------------------------------------------------------------------------------------

std::unique_ptr<TastTokenIdentifier> TastTokenIdentifier::CreateWithName(TastContextBase *Context,
                                                                         QString Name, bool CaseSensitive)
{
    auto Identifier = std::make_unique<TastTokenIdentifier>(Context);
    Identifier->SetText(std::move(Name));
    Identifier->FCaseSensitive = CaseSensitive;
    return Identifier;
}

std::unique_ptr<TastTokenIdentifier> TastTokenIdentifier::CreateFromText(TastContextBase *Context,
                                                                         const QString &Text)
{
    auto Identifier = std::make_unique<TastTokenIdentifier>(Context);
    Identifier->SetFromText(Text);
    return Identifier;
}

void TastTokenIdentifier::SetText(QString Text)
{
    FText = std::move(Text);
    CheckQuoting();
}

void TastTokenIdentifier::SetFromText(const QString &Text)
{
    if (Text.isEmpty() || !Context()) {
        SetText(Text);
        FCaseSensitive = false;
        return;
    }
    std::unique_ptr<TastTokenIdentifier> Parsed = Context()->MakeIdentifier(Text);
    if (Parsed)
        Assign(Parsed.get());
    else {
        // The context could not read it even quoted: keep the text as a raw name rather than lose it.
        SetText(Text);
        FCaseSensitive = false;
    }
}

void TastTokenIdentifier::Clear()
{
    SetText(QString());
    FCaseSensitive = false;
}

void TastTokenIdentifier::CheckQuoting()
{
    TastContextBase *Ctx = Context();
    FQuotingEpoch = EpochOf(Ctx);
    FValidUnquoted = Ctx && Ctx->HasSyntaxProvider() && Ctx->IsValidIdentifier(FText);
}

void TastTokenIdentifier::Assign(const TPersistent *Source)
{
    TastToken::Assign(Source);
    const auto *Src = astAssignSource<TastTokenIdentifier>(*this, Source);
    if (!Src) {
        // Another kind of token gave its text: whether it needs quotes is not known yet.
        if (dynamic_cast<const TastToken *>(Source))
            CheckQuoting();
        return;
    }
    FCaseSensitive = Src->FCaseSensitive;
    if (Src->Context() == Context()) {
        FValidUnquoted = Src->ValidUnquoted();
        FQuotingEpoch = Src->FQuotingEpoch;
    } else
        CheckQuoting();
}

bool TastTokenIdentifier::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TastTokenIdentifier &>(Other);
    if (!TastNode::SameValues(Other))
        return false;
    if (FCaseSensitive && O.FCaseSensitive)
        return FText == O.FText;
    if (!FCaseSensitive && !O.FCaseSensitive)
        return FText.compare(O.FText, Qt::CaseInsensitive) == 0;
    // A quoted name and a plain one: the same where the dialect folds the plain one to the other. In a
    // dialect without a folding rule, a plain name read back quoted (a keyword written in quotes) is the
    // same name; a quoted one read back plain may not be (SQL-92 folds it to upper case).
    const TastContextBase *Ctx = Context();
    if (!Ctx || !Ctx->HasSyntaxProvider())
        return false;
    if (!Ctx->IsIdentCaseSensitive())
        return !FCaseSensitive && FText == O.FText;
    const QString &Quoted = FCaseSensitive ? FText : O.FText;
    const QString &Plain = FCaseSensitive ? O.FText : FText;
    return Quoted == (Ctx->GetIdentCaseSens() == icsSensitiveUpperCase ? Plain.toUpper() : Plain.toLower());
}

void TastTokenIdentifier::SyntaxProviderChanged()
{
    TastToken::SyntaxProviderChanged();
    CheckQuoting();
}

void TastTokenIdentifier::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    if (WritesAsItsText(*this, *Builder)) {
        Builder->WriteIdentifier(FText);
        return;
    }
    if (FText.isEmpty())
        return;
    TastContextBase *Ctx = Context();
    const bool HasProvider = Ctx && Ctx->HasSyntaxProvider();
    auto Folded = [&](const QString &Name) {
        return Ctx->GetIdentCaseSens() == icsSensitiveUpperCase ? Name.toUpper() : Name.toLower();
    };

    // The dialect's case rule is asked only when the answer matters: most names are plain.
    bool Quote = false;
    if (HasProvider) {
        switch (Builder->QuoteIdentifiers()) {
        case icAll:
            Quote = true;
            break;
        case icIfNeed:
            // A quoted name loses its quotes only where the dialect folds plain names to exactly it: a
            // dialect without a folding rule may fold either way (SQL-92 folds to upper case).
            Quote = !FValidUnquoted ||
                    (FCaseSensitive && (!Ctx->IsIdentCaseSensitive() || FText != Folded(FText)));
            break;
        case icNone:
            break;
        }
    }
    if (!Quote) {
        Builder->WriteIdentifier(FText);
        return;
    }
    // Quote is only set with a provider.
    const bool DialectCaseSensitive = Ctx->IsIdentCaseSensitive();
    const QString Body = (FCaseSensitive || !DialectCaseSensitive) ? FText : Folded(FText);
    const QString QuoteBegin = Ctx->GetQuoteBegin();
    const QString QuoteEnd = Ctx->GetQuoteEnd();
    // A name that is valid unquoted holds no quote character; anything else gets its closing quote doubled.
    // Mostly there is none to double, and the builder writes the three pieces without a quoted copy.
    const bool Double = !FValidUnquoted && QuoteEnd.size() == 1;
    if (!Double || !Body.contains(QuoteEnd.front())) {
        Builder->WriteQuotedIdentifier(QuoteBegin, Body, QuoteEnd);
        return;
    }
    QString Quoted(QuoteBegin.size() + Body.size() * 2 + QuoteEnd.size(), Qt::Uninitialized);
    QChar *Out = Quoted.data();
    Out = std::copy(QuoteBegin.cbegin(), QuoteBegin.cend(), Out);
    const QChar Close = QuoteEnd.front();
    for (const QChar C : Body) {
        *Out++ = C;
        if (C == Close)
            *Out++ = C;
    }
    Out = std::copy(QuoteEnd.cbegin(), QuoteEnd.cend(), Out);
    Quoted.truncate(Out - Quoted.constData());
    Builder->WriteIdentifier(Quoted);
}

pugi::xml_node TastTokenIdentifier::SaveToXML(pugi::xml_node Parent, const QString &ElementName) const
{
    pugi::xml_node Element = Parent.append_child(ElementName.toStdString().c_str());
    Element.append_attribute("name").set_value(FText.toStdString().c_str());
    Element.append_attribute("case_sens").set_value(FCaseSensitive ? "1" : "0");
    return Element;
}

void TastTokenIdentifier::LoadFromXML(pugi::xml_node Element)
{
    if (pugi::xml_attribute Name = Element.attribute("name"))
        SetText(QString::fromUtf8(Name.value()));
    if (pugi::xml_attribute CaseSens = Element.attribute("case_sens")) {
        const QString Value = QString::fromUtf8(CaseSens.value()).trimmed();
        FCaseSensitive =
            Value == QLatin1String("1") || Value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
}

// ---------------------------------------------------------------------------------------------------

std::unique_ptr<TastNodeSpace> TastNodeSpace::CreateWithKind(TastContextBase *Context, int Kind)
{
    auto Space = std::make_unique<TastNodeSpace>(Context);
    Space->FKind = Kind;
    return Space;
}

void TastNodeSpace::Assign(const TPersistent *Source)
{
    TastNode::Assign(Source);
    if (const auto *Src = dynamic_cast<const TastNodeSpace *>(Source))
        FKind = Src->FKind;
}

void TastNodeSpace::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->Space(FKind);
}

void TastNodeNewLine::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->NewLine();
}
