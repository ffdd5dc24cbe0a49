// Link painters: the exchangeable drawing of a link line ("Simple", "MS SQL Style", "Access Style"),
// and their registry. A painter draws through a TvqLinkCanvas, so tests can record what it draws.
#pragma once

#include "builder/design/vqQBCanvas.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TvqDesignHost;

// What a painter needs of a link: outer-join flags and the cardinality of each end (0 none, 1 one,
// 2 many).
struct TvqLinkMarks
{
    bool SelectAllFromLeft = false;
    bool SelectAllFromRight = false;
    int LeftCardinality = 0;
    int RightCardinality = 0;
};

class TvqQueryBuilderLinkPainter
{
public:
    // Builder: the design host whose lines repaint when a colour changes (null: the default painter).
    explicit TvqQueryBuilderLinkPainter(TvqDesignHost *Builder);
    virtual ~TvqQueryBuilderLinkPainter() = default;

    // Points: left box edge, left stub end, right stub end, right box edge.
    virtual void Paint(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points, bool Focused,
                       bool LeftExitsRight, bool RightExitsRight, const TvqLinkMarks &Link) = 0;
    virtual QString GetName() const = 0;
    // The registered class name ("TvqQueryBuilderLinkPainterSimple", ...).
    virtual QString ClassName() const = 0;

    TColor MarkColor() const { return FMarkColor; }
    void SetMarkColor(TColor Value) { SetColor(FMarkColor, Value); }
    TColor MarkColorFocused() const { return FMarkColorFocused; }
    void SetMarkColorFocused(TColor Value) { SetColor(FMarkColorFocused, Value); }

    static void DrawPolyline(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points, TColor Color, int Width,
                             int Offset);
    static void DrawLeftBar(TvqLinkCanvas *Canvas, QPoint M, int D, int S);
    static void DrawRightBar(TvqLinkCanvas *Canvas, QPoint M, int D, int S);
    static void DrawDiamond(TvqLinkCanvas *Canvas, QPoint M, int S);

protected:
    // Stores a changed value and has the builder repaint its lines.
    void SetColor(TColor &Field, TColor Value);
    // The bars and diamond of the MS SQL style, centred on the middle segment.
    void DrawCentreMarks(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points, QPoint From, QPoint To,
                         const TvqLinkMarks &Link);

    TvqDesignHost *FBuilder;

private:
    TColor FMarkColor = clBtnFace;
    TColor FMarkColorFocused = clBtnShadow;
};

class TvqQueryBuilderLinkPainterSimple : public TvqQueryBuilderLinkPainter
{
public:
    using TvqQueryBuilderLinkPainter::TvqQueryBuilderLinkPainter;
    void Paint(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points, bool Focused, bool LeftExitsRight,
               bool RightExitsRight, const TvqLinkMarks &Link) override;
    QString GetName() const override { return QStringLiteral("Simple"); }
    QString ClassName() const override { return QStringLiteral("TvqQueryBuilderLinkPainterSimple"); }

    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor Value) { SetColor(FLinkColor, Value); }
    TColor LinkShapesColor() const { return FLinkShapesColor; }
    void SetLinkShapesColor(TColor Value) { SetColor(FLinkShapesColor, Value); }

private:
    TColor FLinkColor = clBlack;
    TColor FLinkShapesColor = clWhite;
};

class TvqQueryBuilderLinkPainterMSSQL : public TvqQueryBuilderLinkPainter
{
public:
    using TvqQueryBuilderLinkPainter::TvqQueryBuilderLinkPainter;
    void Paint(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points, bool Focused, bool LeftExitsRight,
               bool RightExitsRight, const TvqLinkMarks &Link) override;
    QString GetName() const override { return QStringLiteral("MS SQL Style"); }
    QString ClassName() const override { return QStringLiteral("TvqQueryBuilderLinkPainterMSSQL"); }

    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor Value) { SetColor(FLinkColor, Value); }
    TColor LinkColorFocused() const { return FLinkColorFocused; }
    void SetLinkColorFocused(TColor Value) { SetColor(FLinkColorFocused, Value); }
    TColor LinkBorderColor() const { return FLinkBorderColor; }
    void SetLinkBorderColor(TColor Value) { SetColor(FLinkBorderColor, Value); }

private:
    TColor FLinkColor = clBlack;
    TColor FLinkColorFocused = clBtnShadow;
    TColor FLinkBorderColor = clBlack;
};

enum TvqMarkStyle { msAccess, msEnterpriseManager };

class TvqQueryBuilderLinkPainterAccess : public TvqQueryBuilderLinkPainter
{
public:
    using TvqQueryBuilderLinkPainter::TvqQueryBuilderLinkPainter;
    void Paint(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points, bool Focused, bool LeftExitsRight,
               bool RightExitsRight, const TvqLinkMarks &Link) override;
    QString GetName() const override { return QStringLiteral("Access Style"); }
    QString ClassName() const override { return QStringLiteral("TvqQueryBuilderLinkPainterAccess"); }

    TvqMarkStyle MarkStyle() const { return FMarkStyle; }
    void SetMarkStyle(TvqMarkStyle Value);
    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor Value) { SetColor(FLinkColor, Value); }

private:
    TvqMarkStyle FMarkStyle = msAccess;
    TColor FLinkColor = clBlack;
};

// The registry of painter classes: Simple, MS SQL and Access, in that order, registered on first use.
class TvqQueryBuilderLinkPainters
{
public:
    using TFactory = std::function<std::unique_ptr<TvqQueryBuilderLinkPainter>(TvqDesignHost *)>;
    static TvqQueryBuilderLinkPainters &Instance();
    void Register(const QString &ClassName, TFactory Factory);
    QStringList ClassNames() const;
    // The first class registered under exactly Name, made for Builder; an Access-style painter when none.
    std::unique_ptr<TvqQueryBuilderLinkPainter> CreatePainter(const QString &Name,
                                                              TvqDesignHost *Builder) const;
    // The Access-style painter without builder that draws lines of a builder that has none.
    static TvqQueryBuilderLinkPainter *DefaultPainter();

private:
    TvqQueryBuilderLinkPainters();
    std::vector<std::pair<QString, TFactory>> FClasses;
};
