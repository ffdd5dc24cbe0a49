// Answers the generic dialects' providers give alike: which properties dialog a model object takes and
// which type names take a length.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <vector>

class TObject;
class TvqBaseMetadataProvider;
class TvqBaseSQLContext;
class TvqMetadataFieldsList;
struct TvqLoadedField;

// The model layer's answer to "which classes is this object", most derived first; without one only the
// object's own class name is known.
using TvqModelClassChain = QStringList (*)(TObject *Object);
void SetGenericModelClassChain(TvqModelClassChain Chain);

// The properties dialog of a link, a datasource or a union sub-query (descendants included, as far as
// the installed class chain tells them); empty for anything else.
QString GenericPropertiesFormClass(TObject *ModelObject);
// The same, with a dialect's own dialog for a union sub-query (QueryForm) in place of the shared one.
QString GenericPropertiesFormClass(TObject *ModelObject, const QString &QueryForm);

// False for the character and binary types that take a length; True for every other name.
bool IsGenericSizelessType(const QString &TypeName);

// Adds or updates the field of each loaded row, by name, and marks the list loaded.
void StoreLoadedFields(const std::vector<TvqLoadedField> &Loaded, TvqMetadataFieldsList &Fields);

// The context's metadata provider; an error naming what is missing when there is none.
TvqBaseMetadataProvider &RequireContextMetadataProvider(TvqBaseSQLContext *Context);

// A row-limit count or offset given as text: decimal digits only (no sign, blank or expression) and at most
// Max, else "'Text' is not a valid integer value" is raised, so a limit rewrite never writes text into the
// SQL.
std::uint64_t RowLimitNumber(const QString &Text,
                             std::uint64_t Max = std::numeric_limits<std::uint64_t>::max());
