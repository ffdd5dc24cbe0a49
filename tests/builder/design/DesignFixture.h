// A builder on the universal dialect with three related tables (customers, orders, items), its design
// widgets on an offscreen window, and the small helpers the design tests share.
#pragma once

#include "builder/design/vqQBDesignHost.h"
#include "builder/model/vqQueryBuilder.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class TvqBaseSyntaxProvider;
class TvqDatasource;
class TvqQueryBuilderDataSourceControl;
class TvqQueryBuilderLinkControl;
class TvqQueryBuilderWorkArea;
class TvqUnionSubQuery;

class DesignFixture : public ::testing::Test
{
protected:
    DesignFixture();
    ~DesignFixture() override;

    // Sets the SQL and lets the widgets follow (posted events delivered).
    void SetSQL(const QString &Text);
    static void Flush();
    std::string Sql() const { return Builder->GetSQL().toStdString(); }
    TvqUnionSubQuery *Block() const;
    TvqQueryBuilderWorkArea *Area() const;
    QList<TvqDatasource *> Datasources() const;
    TvqQueryBuilderDataSourceControl *Box(int Index) const;
    TvqQueryBuilderLinkControl *Line(int Index) const;
    // The builder's popup menu is captured instead of shown; its top-level captions ("-" separators).
    QStringList MenuTexts() const;
    void TriggerMenuItem(const QString &Text);

    std::unique_ptr<TvqBaseSyntaxProvider> Provider;
    std::unique_ptr<TvqQueryBuilder> Builder;
    std::unique_ptr<QWidget> Window;
    std::unique_ptr<TvqDesignHost> Host;
    class TvqPopupMenu *LastMenu = nullptr;
    QStringList Messages;
};

// The last node of a tree captioned Text, or null.
class QTreeWidget;
class QTreeWidgetItem;
QTreeWidgetItem *FindNode(QTreeWidget *Tree, const QString &Text);

// One entry of a table file: "field: value" lines; entries separated by blank lines, "#" comments; a
// line starting with two spaces continues the previous field on a new line (those two spaces dropped).
struct DesignEntry
{
    int Line = 0;
    QList<QPair<QString, QString>> Fields;
    QString Value(const QString &Field) const;
};
QList<DesignEntry> ReadDesignTable(const QString &Name);
