// TvqLinkCanvas: the few drawing operations the link painters use, so that a painter can draw on a
// widget (TvqPainterCanvas over a QPainter) or into a list of text lines a test compares
// (TvqRecordingCanvas). Colours are the settings' TColor values; bitmaps are named resources.
#pragma once

#include "builder/model/vqOptionTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVector>

class QColor;
class QPainter;
class QPixmap;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clAppWorkSpace = 0xFF00000C;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clBtnShadow = 0xFF000010;
constexpr TColor clBtnText = 0xFF000012;
constexpr TColor clNone = 0x1FFFFFFF;

// A settings colour on screen: system colours through the application palette.
QColor vqColorToQColor(TColor Color);
// The builder's named bitmaps ("VQQBLINKCARDINALITYONE", ...), drawn once and kept.
const QPixmap &vqBuilderBitmap(const QString &Name);

class TvqLinkCanvas
{
public:
    virtual ~TvqLinkCanvas() = default;
    virtual void SetPen(TColor Color, int Width) = 0;
    // A solid brush; SetNoBrush clears it.
    virtual void SetBrush(TColor Color) = 0;
    virtual void SetNoBrush() = 0;
    // Outlined with the pen, filled with the brush where the shape is closed.
    virtual void Polyline(const QVector<QPoint> &Points) = 0;
    virtual void Polygon(const QVector<QPoint> &Points) = 0;
    // The ellipse inside the rectangle from (Left, Top) to (Right, Bottom), right and bottom excluded.
    virtual void Ellipse(int Left, int Top, int Right, int Bottom) = 0;
    virtual QSize BitmapSize(const QString &Name) = 0;
    // Drawn with its white as transparent.
    virtual void DrawBitmap(const QString &Name, int X, int Y) = 0;
};

class TvqPainterCanvas : public TvqLinkCanvas
{
public:
    explicit TvqPainterCanvas(QPainter *Painter) : FPainter(Painter) {}
    void SetPen(TColor Color, int Width) override;
    void SetBrush(TColor Color) override;
    void SetNoBrush() override;
    void Polyline(const QVector<QPoint> &Points) override;
    void Polygon(const QVector<QPoint> &Points) override;
    void Ellipse(int Left, int Top, int Right, int Bottom) override;
    QSize BitmapSize(const QString &Name) override;
    void DrawBitmap(const QString &Name, int X, int Y) override;

private:
    QPainter *FPainter;
};

// Writes one line per operation: "pen <colour> <width>", "brush <colour>", "nobrush",
// "polyline x,y x,y ...", "polygon ...", "ellipse l,t r,b", "bitmap <name> x,y". Colours are written as
// clBlack, clWhite, clBtnFace, clBtnShadow, clBtnText, else $BBGGRR in hex.
class TvqRecordingCanvas : public TvqLinkCanvas
{
public:
    QStringList Lines;
    void SetPen(TColor Color, int Width) override;
    void SetBrush(TColor Color) override;
    void SetNoBrush() override;
    void Polyline(const QVector<QPoint> &Points) override;
    void Polygon(const QVector<QPoint> &Points) override;
    void Ellipse(int Left, int Top, int Right, int Bottom) override;
    QSize BitmapSize(const QString &Name) override;
    void DrawBitmap(const QString &Name, int X, int Y) override;
};
