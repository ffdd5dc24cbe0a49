/*
 * Helpers for the metadata providers and SQL rewriting of the generic dialects: choosing a
 * properties form, classifying type names, storing loaded fields and checking input. The form
 * lookup depends on one file-wide callback, which has to be installed before descendant classes
 * can be recognised. The last two functions report bad input by throwing, so their callers get a
 * usable result or none.
 */
#include "dialects/generic/GenericProviderSupport.h"

#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {
// While this is null, the form lookup falls back to the object's own class name.
TvqModelClassChain gModelClassChain = nullptr;
} // namespace

void SetGenericModelClassChain(TvqModelClassChain Chain)
{
    gModelClassChain = Chain;
}

QString GenericPropertiesFormClass(TObject *ModelObject)
{
    if (!ModelObject)
        return QString();
    // In the fallback the chain holds a single name, so a class derived from TvqDatasource under
    // another name gets no form.
    const QStringList chain =
        gModelClassChain ? gModelClassChain(ModelObject) : QStringList{ModelObject->ClassName()};
    // Tested in this order, as a link is never a datasource and neither is a union sub-query.
    static const char *const forms[][2] = {{"TvqLink", "TvqLinkPropsForm"},
                                           {"TvqDatasource", "TvqDatasourcePropsForm"},
                                           {"TvqUnionSubQuery", "TvqQueryPropsForm"}};
    // The table's order decides, not the chain's: the first listed class found anywhere in the
    // chain wins.
    for (const auto &form : forms)
        if (chain.contains(QLatin1String(form[0])))
            return QLatin1String(form[1]);
    return QString();
}

QString GenericPropertiesFormClass(TObject *ModelObject, const QString &QueryForm)
{
    const QString Form = GenericPropertiesFormClass(ModelObject);
    // The literal must stay equal to the form name in the table above, or QueryForm would never be
    // chosen.
    return Form == u"TvqQueryPropsForm" ? QueryForm : Form;
}

// Compares the whole name, ignoring case: "VarChar" gives false, while "varchar(20)" and an empty
// name give true.
bool IsGenericSizelessType(const QString &TypeName)
{
    static const char *const sized[] = {"char",
                                        "character",
                                        "nchar",
                                        "national char",
                                        "national character",
                                        "varchar",
                                        "char varying",
                                        "character varying",
                                        "nvarchar",
                                        "national char varying",
                                        "national character varying",
                                        "binary",
                                        "varbinary"};
    for (const char *name : sized)
        if (TypeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void StoreLoadedFields(const std::vector<TvqLoadedField> &Loaded, TvqMetadataFieldsList &Fields)
{
    Fields.BeginUpdate();
    for (const TvqLoadedField &f : Loaded) {
        // Fields that match no loaded row are left as they are; nothing is removed here.
        const int index = Fields.IndexOfNameStr(f.Name);
        TvqMetadataField *field = index >= 0 ? Fields.GetField(index) : Fields.AddFieldByNameStr(f.Name);
        field->SetFieldTypeName(f.TypeName);
        field->SetSize(f.Size);
        field->SetPrecision(f.Precision);
        field->SetScale(f.Scale);
        field->SetNullable(f.Nullable);
        field->SetPrimaryKey(f.PrimaryKey);
        field->SetReadOnly(f.ReadOnly);
        field->SetShortDescription(f.ShortDescription);
        field->SetLongDescription(f.LongDescription);
    }
    // Set inside the update bracket, so the flag changes together with the fields.
    Fields.SetLoaded(true);
    Fields.EndUpdate();
}

TvqBaseMetadataProvider &RequireContextMetadataProvider(TvqBaseSQLContext *Context)
{
    // A null context and a context without a provider end in the same exception.
    TvqBaseMetadataProvider *provider = Context ? Context->MetadataProvider() : nullptr;
    if (!provider)
        throw Exception(GetQBLocalizer()->Translate(QStringLiteral("vqQBNoMetadataProvider"),
                                                    QStringLiteral("Metadata provider is not specified")));
    return *provider;
}

std::uint64_t RowLimitNumber(const QString &Text, std::uint64_t Max)
{
    // Starting from false for empty text makes it fail like a non-digit does.
    bool ok = !Text.isEmpty();
    for (QChar c : Text)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // The digit test comes first because toULongLong alone would accept surrounding blanks. The
    // call then reuses ok to report overflow: 18446744073709551616 is all digits but one above the
    // 64-bit maximum, so it is refused. With Max 100, "100" returns 100 and "101" throws.
    const std::uint64_t value = ok ? Text.toULongLong(&ok) : 0;
    if (!ok || value > Max)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return value;
}
