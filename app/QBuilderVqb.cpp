/*
 * Builds the page that hosts the visual query builder, joins the widget to its providers, SQL
 * writer and transformer, and later reloads, saves, restores and tears down the whole group.
 * buildVqbPage has to run first, because refreshing, saving and loading use the objects it creates
 * without testing them. The page starts without a connection; RefreshBuilderMetadata makes one
 * from the session's settings and gives it to the metadata provider. The objects are handed plain
 * pointers to one another, so destroyBuilder releases them in a fixed order. A design is stored as
 * layout XML, and a failure to write or read it ends in an EAppError.
 */
#include "app/AppErrors.h"
#include "app/DacMessages.h"
#include "app/QBuilder.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqQueryTransformations.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "builder/vqQueryBuilderWidget.h"
#include "dialects/generic/vqAutoSyntaxProvider.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Session.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"

#include <QVBoxLayout>

namespace {

// The builder's settings that differ from the control's defaults.
void configureBuilder(TvqQueryBuilderWidget *widget)
{
    TvqQueryBuilder *builder = widget->Builder();
    builder->SetOuterKeywordInLinks(skPrintAlways);
    builder->SetInnerKeywordInLinks(skPrintAlways);
    builder->SetAsKeywordInExpressionAlias(skPrintAlways);
    builder->SetAsKeywordInObjectAlias(skPrintAlways);
    builder->SelectListOptions()->SetCreateColumnAliasesFromAltNames(true);
    builder->SelectListOptions()->SetResolveColumnNamingConflictsAutomatically(true);
    builder->TreeOptions()->SetUnionsNodeText(QStringLiteral("Uniões"));
    builder->TreeOptions()->SetFieldsNodeText(QStringLiteral("Campos"));
    builder->TreeOptions()->SetFromNodeText(QStringLiteral("Tabelas"));
    TvqMetadataTreeOptions *tree = builder->TreeOptionsMetadata();
    tree->SetTablesNodeName(QStringLiteral("Tabelas"));
    tree->SetViewsNodeName(QStringLiteral("Exibições"));
    tree->SetProceduresNodeName(QStringLiteral("Programações"));
    tree->SetSynonymsNodeName(QStringLiteral("Sinônimos"));
    tree->SetGroupingType(ogtType);
    tree->SetTreeWidth(250);
    builder->AddObjectFormOptions()->Constraints()->SetMinWidth(430);
    builder->AddObjectFormOptions()->Constraints()->SetMinHeight(430);
    builder->OptionsView()->SetSplitterResizeUpdate(false);
    builder->OptionsView()->SetTreeMargins(false);

    widget->SetOLEDragDrop(true);
    widget->SetBorderStyle(qbbsUltraFlat);
    widget->SetBorderWidth(5);
    widget->SetBorderColor(Qt::black);
    // Works on a copy of the widget's font: family and size change, the other attributes carry
    // over, and the widget's own font stays as it was.
    QFont font = widget->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    widget->SetTableFont(font);
    widget->SetTreeFont(font);
    widget->SetGridFont(font);
}

} // namespace

// The page is returned without a parent, so the caller has to place it or free it. The widget
// belongs to the page, while the providers, the SQL writer and the transformer belong to the form.
QWidget *TFQBuilder::buildVqbPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    vqQueryBuilder1 = new TvqQueryBuilderWidget(page);
    vqQueryBuilder1->setObjectName(QStringLiteral("vqQueryBuilder1"));
    // The control's own design host serves the page; a second one would leave the first one's page
    // control and trees orphaned and sync every change twice.
    vqQueryBuilder1->SetLinkPainterClassName(QStringLiteral("TvqQueryBuilderLinkPainterMSSQL"));
    configureBuilder(vqQueryBuilder1);
    layout->addWidget(vqQueryBuilder1);

    // One metadata provider serves both the syntax provider and the widget, so a single
    // SetConnection in RefreshBuilderMetadata reaches both.
    vqAutoSyntaxProvider1 = std::make_unique<TvqAutoSyntaxProvider>();
    vqAutoSyntaxProvider1->SetDetectServerVersion(false);
    vqUniDACMetadataProvider1 = std::make_unique<TvqUniDACMetadataProvider>();
    vqAutoSyntaxProvider1->SetMetadataProvider(vqUniDACMetadataProvider1.get());
    vqQueryBuilder1->SetSyntaxProvider(vqAutoSyntaxProvider1.get());
    vqQueryBuilder1->SetMetadataProvider(vqUniDACMetadataProvider1.get());

    vqSQLBuilderPlainText1 = std::make_unique<TvqSQLBuilderPlainText>();
    vqSQLBuilderPlainText1->SetQueryBuilder(vqQueryBuilder1->Builder());
    TSQLBuilderSelectFormat *format = vqSQLBuilderPlainText1->SQLBuilder()->ExpressionsSubQueryFormat();
    format->SetMainPartsFromNewLine(false);
    format->FromClauseFormat()->SetNewLineAfterDatasource(false);

    // Reads the design from the same builder as the SQL writer and writes through that writer, so
    // it is set up after both.
    vqQueryTransformer1 = std::make_unique<TvqQueryTransformer>();
    vqQueryTransformer1->SetQueryBuilder(vqQueryBuilder1->Builder());
    vqQueryTransformer1->SetSqlBuilder(vqSQLBuilderPlainText1.get());
    vqQueryTransformer1->SetAlwaysWrapInSubQuery(true);

    vqEventMetadataProvider1 = std::make_unique<TvqEventMetadataProvider>();
    return page;
}

void TFQBuilder::destroyBuilder()
{
    // The components let go of the builder, the builder stops its load, and only then go the
    // providers and the connection the load was using.
    vqQueryTransformer1.reset();
    vqSQLBuilderPlainText1.reset();
    // Deleting a child widget also takes it off its page, so the page will not delete it again. A
    // page destroyed first would take the widget with it, ahead of the objects that still point to
    // it.
    delete vqQueryBuilder1;
    vqQueryBuilder1 = nullptr;
    vqEventMetadataProvider1.reset();
    vqUniDACMetadataProvider1.reset();
    vqAutoSyntaxProvider1.reset();
    m_builderConnection.reset();
}

void TFQBuilder::RefreshBuilderMetadata()
{
    // Tested before anything is touched: without a session the old connection and its metadata
    // stay as they were.
    if (!m_session)
        throw EAppError(QStringLiteral("A Janela Não Está Conectada"));
    // A load still running uses the old connection; it ends before that connection goes.
    vqQueryBuilder1->StopMetadataLoading();
    // The assignment below destroys the old connection, so the provider has to drop its pointer
    // first.
    vqUniDACMetadataProvider1->SetConnection(nullptr);
    m_builderConnection = std::make_unique<dac::Connection>(m_session->settings());
    vqUniDACMetadataProvider1->SetConnection(m_builderConnection.get());
    vqAutoSyntaxProvider1->Unresolve();
    vqQueryBuilder1->RefreshMetadata();
}

QString TFQBuilder::SaveBuilderLayout()
{
    TvqQueryBuilder *builder = vqQueryBuilder1->Builder();
    const QString xml = builder->SaveLayoutToXML();
    // Success is judged by the error text, not by the XML. An empty XML without an error is
    // returned as it is, and LoadBuilderLayout takes it for an empty design.
    if (!builder->LayoutXMLError().isEmpty())
        throw EAppError(QStringLiteral("O Layout do VQB Não Pôde Ser Gerado: ") + builder->LayoutXMLError());
    return xml;
}

void TFQBuilder::LoadBuilderLayout(const QString &xml)
{
    // Whatever the saved layout holds, nothing of the previous design may stay beside its SQL.
    vqQueryBuilder1->SetSQL(QString());
    if (xml.trimmed().isEmpty())
        return;
    TvqQueryBuilder *builder = vqQueryBuilder1->Builder();
    builder->LoadLayoutFromXML(xml);
    if (builder->LayoutXMLError().isEmpty())
        return;
    // Copied before the builder is cleared, so the message does not depend on what SetSQL does to
    // the error text.
    const QString reason = builder->LayoutXMLError();
    // A layout that failed may have been read in part; the caller gets the exception with the SQL
    // cleared again.
    vqQueryBuilder1->SetSQL(QString());
    throw EAppError(QStringLiteral("O Layout do VQB Não Pôde Ser Lido: ") + layoutReadMessage(reason));
}
