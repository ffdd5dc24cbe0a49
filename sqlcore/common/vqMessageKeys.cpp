/*
 * Holds the built-in English texts in one constant table and turns a key into the text to show.
 * vqLocalizedFormat takes its pattern from vqLocalizedMessage, which hands the key together with
 * its built-in text to the global localizer; that built-in text comes from a search of the table.
 * The table never changes, so these functions can be called in any order, and the localizer comes
 * into being with the first lookup that needs it. A misspelled key raises no error here: its
 * built-in text is simply empty.
 */
#include "sqlcore/common/vqMessageKeys.h"

#include "sqlcore/common/vqFormat.h"
#include "sqlcore/common/vqLocalizer.h"

#include <array>
#include <cstring>

namespace {
// The order is the order of the English language text; the language files follow it line by line.
constexpr std::array<TvqMessageText, 110> MessageTexts{{
    {"vqQBBadObjectName", "Invalid object name"},
    {"vqQBBadFieldName", "Invalid field name"},
    {"vqQBBadSelectStatement", "Invalid SELECT statement."},
    {"vqQBBadSelectItem", "Invalid select list item"},
    {"vqQBBadFromObjectExpression", "Invalid FROM object expression"},
    {"vqQBUnexpectedToken", " Unexpected token \"%s\""},
    {"vqQBUnexpectedTokenAt", " Unexpected token \"%0:s\" at line %1:d, pos %2:d"},
    {"vqQBUnknownObjectName", "Unknown object name: \"%s\""},
    {"vqQBCantSelectExpression", "This expression is not selectable"},
    {"vqQBNoSyntaxProvider", "Syntax provider is not specified"},
    {"vqQBNoMetadataProvider", "Metadata provider is not specified"},
    {"vqQBNoConnectionObject", "Connection object is not specified (property %s is not assigned)"},
    {"vqQBNoTransactionObject", "Transaction object is not specified (property %s is not assigned)"},
    {"vqQBDialectDontSupportDatabases", "The server doesn't support databases."},
    {"vqQBDialectDontSupportSchemas", "The server doesn't support schemas."},
    {"vqQBDialectDontSupportUnions", "The server doesn't support unions."},
    {"vqQBDialectDontSupportUnionsBrackets", "The server doesn't support brackets in unions."},
    {"vqQBDialectDontSupportUnionsBracketsInSubQuery",
     "The server doesn't support brackets in unions in sub-queries."},
    {"vqQBDialectDontSupportUnionsInSubQueries", "The server doesn't support unions in sub-queries."},
    {"vqQBBadExpression", "\"%s\" is not valid expression"},
    {"vqQBMetadataProviderCantExecSQL", "The metadata provider cannot execute SQL statements."},
    {"vqQBMetaProviderCantLoadMetadata", "The metadata provider cannot load metadata."},
    {"vqQBMetaProviderCantLoadMetadataForDatabase",
     "The metadata provider cannot load metadata for database %s."},
    {"vqQBUnionButtonCaption", "Q"},
    {"vqQBMetadataTreeCurrentDatabase", "(current database)"},
    {"vqQBMetadataTreeLoading", "Loading..."},
    {"vqQBCheckAll", "Check all"},
    {"vqQBUncheckAll", "Uncheck all"},
    {"vqQBRemove", "Remove"},
    {"vqQBEdit", "Properties..."},
    {"vqQBSwitchToDerivedTable", "Switch to derived table"},
    {"vqQBAftofitHeight", "Autofit Object Height"},
    {"vqQBAbout", "About..."},
    {"vqQBMainQuery", "Main"},
    {"vqQBInsertSubQuery", "Insert Sub-Query"},
    {"vqMoveLeft", "Move Left"},
    {"vqMoveRight", "Move Right"},
    {"vqAddObject", "Add Object"},
    {"vqAddSubQuery", "Add Derived Table"},
    {"vqAddCTE", "Add Common Table Expression"},
    {"vqAddNewCTE", "Add New Common Table Expression"},
    {"vqUnionSubMenu", "Union"},
    {"vqQBNewUnionSubQuery", "New Union Sub-Query"},
    {"vqQBCopyToNewUnionSubQuery", "Copy Union Sub-Query"},
    {"vqQBEncloseInBrackets", "Enclose In Brackets"},
    {"vqQBRemoveBrackets", "Remove Brackets"},
    {"vqQBSelectAllRowsFrom", "Select all rows from %s"},
    {"vqQBGCSelect", "Output"},
    {"vqQBGCExpression", "Expression"},
    {"vqQBGCAlias", "Alias"},
    {"vqQBGCSortType", "Sort Type"},
    {"vqQBGCSortOrder", "Sort Order"},
    {"vqQBGCGrouping", "Grouping"},
    {"vqQBGCGroupBy", "Group By"},
    {"vqQBGCAggregate", "Aggregate"},
    {"vqQBGCCriteriaType", "Criteria for"},
    {"vqQBGCCriteria", "Criteria"},
    {"vqQBGCOr", "Or..."},
    {"vqQBSortTypeAscending", "Ascending"},
    {"vqQBSortTypeDescending", "Descending"},
    {"vqQBConditionsTypeWhere", "For values"},
    {"vqQBConditionsTypeHaving", "For groups"},
    {"vqQBMoveUp", "Move Up"},
    {"vqQBMoveDown", "Move Down"},
    {"vqQBRemoveItem", "Delete Item"},
    {"vqQBInsertEmtyItem", "Insert Empty Item"},
    {"vqQBEditSubMenu", "Edit"},
    {"vqQBCut", "Cut"},
    {"vqQBCopy", "Copy"},
    {"vqQBPaste", "Paste"},
    {"vqQBSelectAll", "Select All"},
    {"vqQBAllObjects", "(All objects)"},
    {"vqQBErrorUnknownError", "Unknown error"},
    {"vqQBErrorExecQuery", "Error executing query:\r%0:s\rMessage:\r%1:s"},
    {"vqQBErrorBadXML", "Error parsing XML: %s"},
    {"vqQBErrorBadXMLTagNotFound", "Bad XML file: tag \"%s\" not found."},
    {"vqQBClearMetadataContainer", "Clear Metadata Container"},
    {"vqQBObjectTypeTable", "Table"},
    {"vqQBObjectTypeView", "View"},
    {"vqQBObjectTypeProcedure", "Procedure"},
    {"vqQBObjectTypeSynonym", "Synonym"},
    {"vqQBObjectTypeUnknown", "Unknown"},
    {"vqQBFields", "Fields"},
    {"vqQBRelations", "Relations"},
    {"vqQBCteRemoveConfirm", "Are you sure you want to delete this common table expression?"},
    {"vqQBCteRenameCaption", "Rename CTE"},
    {"vqQBCteRenameEnterNewName", "Enter new common table expression (CTE) name:"},
    {"vqQBCteRenameNewNameCannotBeEmpty", "New common table expression name cannot be empty"},
    {"vqQBCteRenameNewNameConflict", "Name %s conflicts with names already used in the query"},
    {"vqQBName", "Name"},
    {"vqQBDescription", "Description"},
    {"vqQBColumnNameAlreadyUsed", "The column with same name already exists in the current sub-query."},
    {"vqQBDeletingAliasCauseConflict",
     "Deleting an alias has led to duplicated column names in the current sub-query."},
    {"vqQBSelectingExpressionCauseConflict",
     "Adding this expression has led to duplicated column names in the current sub-query."},
    {"vqQBDeleteCTE", "Delete CTE"},
    {"vqQBRenameCTE", "Rename CTE..."},
    {"vqQBAddLinkedObject", "Add Linked object"},
    {"vqQBExpressionBuilder", "Build expression..."},
    {"vqQBNoLinkedObjects", "No linked objects"},
    {"vqQBDuplicatedAlias", "Alias \"%s\" already exists"},
    {"vqQBDuplicatedName", "Name \"%s\" already exists"},
    {"vqQBStatementTooDeep", "The statement is nested too deeply."},
    {"vqQBVirtualFieldRefersToItself", "The definition of the virtual field \"%s\" refers to itself."},
    {"vqQBVirtualObjectRefersToItself", "The definition of the virtual object \"%s\" refers to itself."},
    {"vqQBExpressionKeptAsString",
     "The text \"%s\" was not understood as an expression and was kept as a string."},
    {"vqQBSortTypeNullsFirst", "Nulls First"},
    {"vqQBSortTypeNullsLast", "Nulls Last"},
    {"vqQBStatementTooWide", "The statement expands to too many fields: its sources and select lists (\"*\") "
                             "would hold more than %d fields."},
    {"vqQBStatementTooManyLookups", "The statement names too many columns of wide sources: finding them "
                                    "would go through more than %d fields."},
    {"vqQBStatementTooManyFields", "The statement makes too many fields: its sources and select lists would "
                                   "hold more than %d fields."},
}};
} // namespace

// The span points at the constant array itself, so nothing is copied and both the span and the
// pointers in it stay valid for the whole run. The array's size is written out in its type: one
// entry too many does not compile, but one too few leaves a last entry with null pointers, which
// the strcmp in vqMessageDefault must not be given. Change the number together with the table.
std::span<const TvqMessageText> vqMessageTexts()
{
    return MessageTexts;
}

// Key must be a zero-terminated string and not null, since strcmp reads it directly. Letter case
// counts: "vqQBCut" gives "Cut", while "vqqbcut" gives an empty text.
QString vqMessageDefault(const char *Key)
{
    // A plain search from the top, with the text converted to a new QString on each call. If a key
    // stood in the table twice, the first entry would win and the second would not be found here.
    for (const TvqMessageText &text : MessageTexts)
        if (std::strcmp(text.Key, Key) == 0)
            return QString::fromUtf8(text.Default);
    // An empty result can only mean an unknown key as long as every entry in the table has a text,
    // so keep new entries non-empty.
    return QString();
}

// Placeholders stay in the result as they are: "vqQBErrorBadXML" without a translation gives
// "Error parsing XML: %s". Use vqLocalizedFormat for such keys.
QString vqLocalizedMessage(const char *Key)
{
    // The built-in text is looked up before the localizer is asked, even when a translation then
    // replaces it, because Translate takes the default as an argument. For a key missing from the
    // table that default is empty, so the result is empty too unless the selected language has the
    // key.
    return GetQBLocalizer()->Translate(QString::fromLatin1(Key), vqMessageDefault(Key));
}

QString vqLocalizedFormat(const char *Key, const QVariantList &Args)
{
    // The translation has to come first and the filling second: the localizer looks texts up by
    // key, and a message already filled with names would no longer be the pattern a language
    // supplies.
    return vqFormat(vqLocalizedMessage(Key), Args);
}
