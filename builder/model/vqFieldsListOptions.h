// The options of a datasource box's field list: one object per column (mark, name, type, description)
// and the list's own settings. Column changes reach the list's options as their parent.
#pragma once

#include "builder/model/vqOptionTypes.h"
#include "sqlcore/common/vqUpdatablePersistent.h"

#include <QList>

class TvqFieldsListBaseColumnOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(bool, Visible, true)
    VQ_OPTION(int, DrawOrder, 0)
    VQ_OPTION(int, Margin, 2)
    VQ_OPTION(int, Width, 0)
    VQ_OPTION(QString, Prefix, QString())
    VQ_OPTION(QString, Suffix, QString())
public:
    explicit TvqFieldsListBaseColumnOptions(TvqUpdatablePersistent *Parent) : TvqUpdatablePersistent(Parent)
    {
    }
    // From the same class or a descendant: Visible, DrawOrder, Width, Margin, Prefix, Suffix.
    void Assign(const TPersistent *Source) override;
};

class TvqFieldsListMarkColumnOptions : public TvqFieldsListBaseColumnOptions
{
    // The primary-key icon, by resource name.
    VQ_OPTION(QString, PKIcon, QStringLiteral("VQQBFIELDMARK_PRIMARYKEY"))
public:
    explicit TvqFieldsListMarkColumnOptions(TvqUpdatablePersistent *Parent);
    void Assign(const TPersistent *Source) override;
};

class TvqFieldsListBaseTextColumnOptions : public TvqFieldsListBaseColumnOptions
{
    VQ_OPTION(TFontStyles, FontStyle, 0)
    VQ_OPTION(TColor, FontColor, clDefault)
public:
    using TvqFieldsListBaseColumnOptions::TvqFieldsListBaseColumnOptions;
    void Assign(const TPersistent *Source) override;
};

class TvqFieldsListNameColumnOptions : public TvqFieldsListBaseTextColumnOptions
{
    VQ_OPTION(TFontStyles, PKFontStyle, fsBold)
    VQ_OPTION(TColor, PKFontColor, clDefault)
public:
    explicit TvqFieldsListNameColumnOptions(TvqUpdatablePersistent *Parent);
    void Assign(const TPersistent *Source) override;
};

enum TvqFieldTypeCase { ftcCapitalize, ftcLowerCase, ftcUpperCase };

class TvqFieldsListTypeColumnOptions : public TvqFieldsListBaseTextColumnOptions
{
    VQ_OPTION(TvqFieldTypeCase, FieldTypeCase, ftcCapitalize)
public:
    explicit TvqFieldsListTypeColumnOptions(TvqUpdatablePersistent *Parent);
    void Assign(const TPersistent *Source) override;
};

// ShowLongDescription is not copied by Assign: the class has no Assign of its own.
class TvqFieldsListDescriptionColumnOptions : public TvqFieldsListBaseTextColumnOptions
{
    VQ_OPTION(bool, ShowLongDescription, false)
public:
    explicit TvqFieldsListDescriptionColumnOptions(TvqUpdatablePersistent *Parent);
};

enum TvqFieldsListSortType { flsNone, flsName, flsDescription };

class TvqFieldsListOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(TvqFieldsListSortType, SortType, flsNone)
    VQ_OPTION(bool, KeyFieldsFirst, true)
    VQ_OPTION(bool, HideAsteriskItem, false)
    VQ_OPTION(bool, SelectAllFieldsByDefault, false)
    VQ_OPTION(bool, ShowCollapseExpandButton, true)
public:
    TvqFieldsListOptions();
    ~TvqFieldsListOptions() override;

    TvqFieldsListMarkColumnOptions *MarkColumnOptions() const { return FMark.get(); }
    TvqFieldsListNameColumnOptions *NameColumnOptions() const { return FName.get(); }
    TvqFieldsListTypeColumnOptions *TypeColumnOptions() const { return FType.get(); }
    TvqFieldsListDescriptionColumnOptions *DescriptionColumnOptions() const { return FDescription.get(); }
    void SetMarkColumnOptions(const TvqFieldsListMarkColumnOptions *Value) { FMark->Assign(Value); }
    void SetNameColumnOptions(const TvqFieldsListNameColumnOptions *Value) { FName->Assign(Value); }
    void SetTypeColumnOptions(const TvqFieldsListTypeColumnOptions *Value) { FType->Assign(Value); }
    void SetDescriptionColumnOptions(const TvqFieldsListDescriptionColumnOptions *Value)
    {
        FDescription->Assign(Value);
    }

    TAlign CollapseExpandButtonLocation() const { return FCollapseExpandButtonLocation; }
    // Only alTop and alBottom; anything else raises and keeps the old value.
    void SetCollapseExpandButtonLocation(TAlign Value);

    // The four columns by DrawOrder, ascending: the order the field list draws them in.
    const QList<TvqFieldsListBaseColumnOptions *> &SortedColumns() const { return FSorted; }

    // The four columns, SortType, HideAsteriskItem, SelectAllFieldsByDefault, ShowCollapseExpandButton
    // and CollapseExpandButtonLocation; not KeyFieldsFirst.
    void Assign(const TPersistent *Source) override;

protected:
    void DoChanged() override;

private:
    void SortColumns();

    std::unique_ptr<TvqFieldsListMarkColumnOptions> FMark;
    std::unique_ptr<TvqFieldsListNameColumnOptions> FName;
    std::unique_ptr<TvqFieldsListTypeColumnOptions> FType;
    std::unique_ptr<TvqFieldsListDescriptionColumnOptions> FDescription;
    TAlign FCollapseExpandButtonLocation = alBottom;
    QList<TvqFieldsListBaseColumnOptions *> FSorted;
};
