/*
 * Saves a query design as XML, its SQL plus the place and size of each datasource box, and
 * restores it. Load first sets the saved SQL, which rebuilds the model, and only then looks up the
 * element for each subquery and datasource. Elements are matched by their SQL text and, among
 * equal texts, by how many came before, so both directions must write SQL with the same builder
 * settings. Union subqueries carry no text and are paired by position. The two TvqQueryBuilder
 * methods at the end turn exceptions into FLayoutXMLError.
 */
#include "builder/model/vqLayoutXML.h"

#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqXMLUtils.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <QDebug>
#include <algorithm>
#include <pugixml.hpp>

namespace {

// pugixml never reads a DTD's declarations nor resolves an external entity; the document type is
// skipped (parse_doctype off) and line ends are kept as written, CR included.
constexpr unsigned ParseOptions = (pugi::parse_default & ~pugi::parse_eol & ~pugi::parse_doctype);

// A missing attribute reads as an empty string, since pugixml gives an empty value for it.
QString AttributeText(pugi::xml_node Element, const char *Name)
{
    return QString::fromUtf8(Element.attribute(Name).value());
}

// The n-th child element called Name whose "SQL" attribute is Text (n from 0); empty when there are fewer.
pugi::xml_node FindNthBySQL(pugi::xml_node Parent, const char *Name, const QString &Text, int N)
{
    // The comparison is of UTF-8 bytes and exact: a difference in case or spacing is no match.
    const std::string Wanted = Text.toStdString();
    for (pugi::xml_node Child : Parent.children(Name)) {
        if (Child.type() != pugi::node_element || Wanted != Child.attribute("SQL").value())
            continue;
        // N counts down on matches only. For texts A, B, A and N = 1, the first A lowers N to 0, B
        // is skipped above, and the second A is returned.
        if (N-- == 0)
            return Child;
    }
    return pugi::xml_node();
}

// How many elements of its name stand before Element among its siblings.
int ElementIndex(pugi::xml_node Element)
{
    int Index = 0;
    for (pugi::xml_node Sibling = Element.previous_sibling(Element.name()); Sibling;
         Sibling = Sibling.previous_sibling(Element.name()))
        ++Index;
    return Index;
}

// A decimal attribute of a matched "DataSource" element; a missing or malformed one ends the load.
int IntAttribute(pugi::xml_node Element, const char *Name)
{
    const pugi::xml_attribute Attribute = Element.attribute(Name);
    bool Ok = false;
    // Ok stays false when the attribute is absent, so both failures share the throw below and
    // differ only in its wording. A minus sign is accepted here; SizeAttribute refuses it.
    const int Value = Attribute ? QString::fromUtf8(Attribute.value()).toInt(&Ok) : 0;
    if (!Ok)
        throw EConvertError(QStringLiteral("DataSource \"%1\": attribute %2 is %3")
                                .arg(AttributeText(Element, "SQL"), QString::fromLatin1(Name),
                                     Attribute ? QStringLiteral("not a whole number: \"%1\"")
                                                     .arg(QString::fromUtf8(Attribute.value()))
                                               : QStringLiteral("missing")));
    return Value;
}

// Zero passes, because a Height of 0 is how a collapsed box is saved.
int SizeAttribute(pugi::xml_node Element, const char *Name)
{
    const int Value = IntAttribute(Element, Name);
    if (Value < 0)
        throw EConvertError(QStringLiteral("DataSource \"%1\": attribute %2 is negative: %3")
                                .arg(AttributeText(Element, "SQL"), QString::fromLatin1(Name))
                                .arg(Value));
    return Value;
}

// Null when the datasource's first control does not offer this interface; callers must test the
// result.
IvqDatasourceControl *DatasourceBox(TvqDatasource *Datasource)
{
    return dynamic_cast<IvqDatasourceControl *>(Datasource->GetControl(0));
}

// Collects the output in memory; pugixml may hand it over in several pieces, so each one is
// appended.
struct TStringWriter : pugi::xml_writer
{
    std::string Text;
    void write(const void *Data, size_t Size) override { Text.append(static_cast<const char *>(Data), Size); }
};

} // namespace

std::unique_ptr<TSQLBuilder> TvqLayoutXML::CreateSQLBuilder(TvqQueryBuilder *Builder)
{
    // Starts from the settings of the context's expanded builder and overrides some of them. Save
    // and Load both get their builder here: a setting changed for one side alone would give
    // different texts, and the elements would no longer be found.
    auto Result = std::make_unique<TSQLBuilderFast>();
    Result->Assign(Builder->Context()->ExpandedSQLBuilder());
    Result->SetExpandVirtualFields(false);
    Result->SetExpandVirtualObjects(false);
    // The saved text holds each optional keyword (AS, INNER, OUTER) as the design does, whatever the
    // builder is set to write: a keyword written for the setting alone would come back as one the design
    // holds, and the reopened design would write it where the saved one did not.
    Result->SetOuterKeywordInLinks(skDontCare);
    Result->SetInnerKeywordInLinks(skDontCare);
    Result->SetAsKeywordInExpressionAlias(skDontCare);
    Result->SetAsKeywordInObjectAlias(skDontCare);
    return Result;
}

QString TvqLayoutXML::Save(TvqQueryBuilder *Builder)
{
    std::unique_ptr<TSQLBuilder> SQLBuilder = CreateSQLBuilder(Builder);
    pugi::xml_document Document;
    pugi::xml_node Root = Document.append_child("LumoraLayout");
    TSQLSelectStatement *Statement = Builder->GetQueryStatement();
    // Without a statement the SQL element is still written, but empty, because Load raises when
    // the element is absent.
    const QString SQL = Statement ? Statement->GetSQL(SQLBuilder.get()) : QString();
    Root.append_child("SQL").text().set(SQL.toStdString().c_str());
    pugi::xml_node SubQueries = Root.append_child("SubQueries");
    // The order of these elements is data: Load puts the subqueries back in it.
    for (int I = 0; I < Builder->SubQueries().GetCount(); ++I)
        SaveSubQuery(Builder->SubQueries().GetItem(I), SubQueries, SQLBuilder.get());
    TStringWriter Writer;
    // Raw format adds no indentation or line breaks, and the XML declaration is left out.
    Document.save(Writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(Writer.Text);
}

void TvqLayoutXML::SaveSubQuery(TvqSubQuery *Query, pugi::xml_node Parent, TSQLBuilder *SQLBuilder)
{
    pugi::xml_node Element = Parent.append_child("SubQuery");
    // This text is the key LoadSubQuery searches by, so it has to come from the same SQLBuilder
    // settings.
    Element.append_attribute("SQL").set_value(Query->GetSQL(SQLBuilder).toStdString().c_str());
    for (TvqUnionSubQuery *Union : Query->UnionSubQueries())
        SaveUnionSubQuery(Union, Element, SQLBuilder);
}

void TvqLayoutXML::SaveUnionSubQuery(TvqUnionSubQuery *Union, pugi::xml_node Parent, TSQLBuilder *SQLBuilder)
{
    // Written even when the union has no datasource group: LoadSubQuery pairs these elements by
    // position, and a skipped one would shift those after it.
    pugi::xml_node Element = Parent.append_child("UnionSubQuery");
    if (Union->DatasourceGroup())
        SaveDatasourceGroup(Union->DatasourceGroup(), Element, SQLBuilder);
}

void TvqLayoutXML::SaveDatasourceGroup(TvqDatasourceGroup *Group, pugi::xml_node Parent,
                                       TSQLBuilder *SQLBuilder)
{
    QList<TvqDatasource *> Datasources;
    // Nested groups are flattened: their datasources become direct children of the union's
    // element, in FROM order. LoadDatasource counts equal texts over the same flat list.
    Group->CollectDatasources(Datasources);
    for (TvqDatasource *Datasource : Datasources)
        SaveDatasource(Datasource, Parent, SQLBuilder);
}

void TvqLayoutXML::SaveDatasource(TvqDatasource *Datasource, pugi::xml_node Parent, TSQLBuilder *SQLBuilder)
{
    // A box writes its place into the model in content coordinates, whatever the pane's scrolling.
    if (auto *State = dynamic_cast<IvqControlState *>(Datasource->GetControl(0)))
        State->SaveState(Datasource);
    IvqDatasourceControl *Box = DatasourceBox(Datasource);
    // Collapsed is stored as height 0 and the model's own height is then not saved. The box is
    // asked after SaveState above, which brings the datasource up to date.
    const int Height = Box && Box->IsCollapsed() ? 0 : Datasource->Height();
    pugi::xml_node Element = Parent.append_child("DataSource");
    Element.append_attribute("SQL").set_value(Datasource->GetSQL(SQLBuilder).toStdString().c_str());
    Element.append_attribute("X").set_value(Datasource->Left());
    Element.append_attribute("Y").set_value(Datasource->Top());
    Element.append_attribute("Width").set_value(Datasource->Width());
    Element.append_attribute("Height").set_value(Height);
}

void TvqLayoutXML::Load(TvqQueryBuilder *Builder, const QString &Text)
{
    std::unique_ptr<TSQLBuilder> SQLBuilder = CreateSQLBuilder(Builder);
    const QByteArray Utf8 = Text.toUtf8();
    pugi::xml_document Document;
    const pugi::xml_parse_result Parsed =
        Document.load_buffer(Utf8.constData(), size_t(Utf8.size()), ParseOptions, pugi::encoding_utf8);
    // The offset in the message counts bytes of the UTF-8 text, not characters: it runs ahead of
    // the character position after any non-ASCII letter.
    if (!Parsed)
        throw Exception(QStringLiteral("the layout is not XML: %1 at offset %2")
                            .arg(QString::fromUtf8(Parsed.description()))
                            .arg(Parsed.offset));
    pugi::xml_node Root = Document.document_element();
    if (!Root)
        throw Exception(QStringLiteral("the layout has no root element"));
    pugi::xml_node SQL = XMLFindChildNode(QStringLiteral("SQL"), Root);
    if (!SQL)
        throw Exception(QStringLiteral("the layout has no \"SQL\" element"));

    // A parse error reaches the application's OnSQLError as with any other text, and ends the load.
    QString ParseError;
    auto Handler = Builder->OnSQLError;
    // The temporary handler refers to locals of this function, so the old one must be back before
    // Load ends, on the normal path and on the throwing one alike. It notes the message and passes
    // the error on to the application's handler, if there is one.
    Builder->OnSQLError = [&](TvqQueryBuilder *Sender, const QString &Sql, const QString &Error,
                              const QString &Token, TvqPos Pos) {
        ParseError = Error;
        if (Handler)
            Handler(Sender, Sql, Error, Token, Pos);
    };
    try {
        QString Saved = QString::fromUtf8(SQL.text().get());
        // An empty design saves the empty query's text: it reads back as the empty design, not as a
        // text that selects nothing.
        if (std::unique_ptr<TSQLSelectStatement> Empty = Builder->ParseSQL(QString()))
            if (Saved.trimmed() == Empty->GetSQL(SQLBuilder.get()).trimmed())
                Saved.clear();
        // From here on the builder holds the saved query; the lookups below work on the model this
        // call makes.
        Builder->SetSQL(Saved);
    } catch (...) {
        Builder->OnSQLError = Handler;
        throw;
    }
    Builder->OnSQLError = Handler;
    // A parse error is reported through the handler, so it is turned into an exception only after
    // the old handler is restored.
    if (!ParseError.isEmpty())
        throw Exception(QStringLiteral("the layout's SQL does not parse: %1").arg(ParseError));

    pugi::xml_node SubQueries = XMLFindChildNode(QStringLiteral("SubQueries"), Root);
    // Not an error: the query is loaded and its boxes keep the places the model gave them.
    if (!SubQueries)
        return;
    // The tabs come back in the order the document lists their subqueries: a CTE made on another CTE's
    // tab stands before it in the text, while its tab came after it.
    QList<std::pair<int, TvqSubQuery *>> Listed;
    for (int I = 0; I < Builder->SubQueries().GetCount(); ++I) {
        TvqSubQuery *Query = Builder->SubQueries().GetItem(I);
        // A subquery without an element in the document is left out of Listed, and so out of the
        // order passed on below.
        if (pugi::xml_node Element = LoadSubQuery(Query, SubQueries, SQLBuilder.get()))
            Listed.append({ElementIndex(Element), Query});
    }
    // If the builder holds main, A, B and the document lists main, B, A, the pairs carry 0, 2, 1
    // and sort to main, B, A.
    std::stable_sort(Listed.begin(), Listed.end(),
                     [](const auto &A, const auto &B) { return A.first < B.first; });
    QList<TvqSubQuery *> Order;
    for (const auto &Entry : Listed)
        Order.append(Entry.second);
    Builder->OrderSubQueries(Order);
}

pugi::xml_node TvqLayoutXML::LoadSubQuery(TvqSubQuery *Query, pugi::xml_node SubQueries,
                                          TSQLBuilder *SQLBuilder)
{
    const QString Text = Query->GetSQL(SQLBuilder);
    // Counts the subqueries before Query that write the same text, to tell duplicates apart: for
    // texts A, B, A the third has Equal = 1 and takes the second A element. The loop stops at
    // Query itself.
    int Equal = 0;
    const TvqSubQueriesList &All = Query->Builder()->SubQueries();
    for (int I = 0; I < All.GetCount() && All.GetItem(I) != Query; ++I)
        if (All.GetItem(I)->GetSQL(SQLBuilder) == Text)
            ++Equal;
    pugi::xml_node Element = FindNthBySQL(SubQueries, "SubQuery", Text, Equal);
    // The empty node tells Load that nothing was saved for this subquery; its unions are left
    // alone.
    if (!Element)
        return Element;
    pugi::xml_node Child = Element.first_child();
    // Unions and child elements advance in step, and the element's name is not checked. Where one
    // side is longer, the surplus is ignored: unions past the last child keep their places, and
    // extra children are not read.
    for (TvqUnionSubQuery *Union : Query->UnionSubQueries()) {
        if (!Child)
            break;
        // The parse options already drop comments and whitespace-only text, so what raises here is
        // real content, such as text between the elements.
        if (Child.type() != pugi::node_element)
            throw Exception(QStringLiteral("SubQuery \"%1\" holds something other than an element")
                                .arg(AttributeText(Element, "SQL")));
        LoadUnionSubQuery(Union, Child, SQLBuilder);
        Child = Child.next_sibling();
    }
    return Element;
}

void TvqLayoutXML::LoadUnionSubQuery(TvqUnionSubQuery *Union, pugi::xml_node Element, TSQLBuilder *SQLBuilder)
{
    if (Union->DatasourceGroup())
        LoadDatasourceGroup(Union->DatasourceGroup(), Element, SQLBuilder);
}

void TvqLayoutXML::LoadDatasourceGroup(TvqDatasourceGroup *Group, pugi::xml_node Element,
                                       TSQLBuilder *SQLBuilder)
{
    QList<TvqDatasource *> Datasources;
    Group->CollectDatasources(Datasources);
    for (TvqDatasource *Datasource : Datasources)
        LoadDatasource(Datasource, Element, SQLBuilder);
}

void TvqLayoutXML::LoadDatasource(TvqDatasource *Datasource, pugi::xml_node Element, TSQLBuilder *SQLBuilder)
{
    const QString Text = Datasource->GetSQL(SQLBuilder);
    int Equal = 0;
    // Equal texts are counted over all datasources of the union, nested groups included, as the
    // saved list was flat. A table used twice under the same text thus gets its own element each
    // time. With no union or group, Equal stays 0 and the first match is taken.
    if (TvqUnionSubQuery *Union = Datasource->UnionSubQuery(); Union && Union->DatasourceGroup()) {
        QList<TvqDatasource *> Siblings;
        Union->DatasourceGroup()->CollectDatasources(Siblings);
        for (TvqDatasource *Sibling : Siblings) {
            if (Sibling == Datasource)
                break;
            if (Sibling->GetSQL(SQLBuilder) == Text)
                ++Equal;
        }
    }
    pugi::xml_node Node = FindNthBySQL(Element, "DataSource", Text, Equal);
    // A datasource the layout does not know stays where it is.
    if (!Node)
        return;
    // A place left of or above the pane's origin cannot be scrolled to: it comes back at the edge.
    Datasource->SetLeft(std::max(0, IntAttribute(Node, "X")));
    Datasource->SetTop(std::max(0, IntAttribute(Node, "Y")));
    Datasource->SetWidth(SizeAttribute(Node, "Width"));
    const int Height = SizeAttribute(Node, "Height");
    // Any other height is set as it is. Zero means collapsed: the box is told to collapse and the
    // model's height is not overwritten. With no box to tell, 0 goes into the model, where a later
    // Save without a box finds it again.
    if (Height != 0)
        Datasource->SetHeight(Height);
    else if (IvqDatasourceControl *Box = DatasourceBox(Datasource))
        Box->Collapse();
    else
        Datasource->SetHeight(0);
}

// ---------------------------------------------------------------------------------------------------

QString TvqQueryBuilder::SaveLayoutToXML()
{
    // Cleared first, so a text found after the call belongs to this call. Callers learn of a
    // failure from it and from the empty result.
    FLayoutXMLError.clear();
    try {
        return TvqLayoutXML::Save(this);
    } catch (const Exception &E) {
        FLayoutXMLError = E.Message();
    } catch (const std::exception &E) {
        FLayoutXMLError = QString::fromUtf8(E.what());
    }
    qWarning().noquote() << "saving the query layout failed:" << FLayoutXMLError;
    return QString();
}

void TvqQueryBuilder::LoadLayoutFromXML(const QString &Text)
{
    // Cleared before the early return below as well, so loading an empty text also removes the
    // message of an earlier failure.
    FLayoutXMLError.clear();
    // No text is no saved layout: nothing to restore and nothing wrong.
    if (Text.trimmed().isEmpty())
        return;
    try {
        // Steps done before an exception are not undone: a malformed X, for example, is met only
        // after the saved SQL has been set, so the builder then holds the new query with the boxes
        // placed so far.
        TvqLayoutXML::Load(this, Text);
        return;
    } catch (const Exception &E) {
        FLayoutXMLError = E.Message();
    } catch (const std::exception &E) {
        FLayoutXMLError = QString::fromUtf8(E.what());
    }
    qWarning().noquote() << "loading the query layout failed:" << FLayoutXMLError;
}
