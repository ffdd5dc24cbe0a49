// TvqDatasourcePropsForm: "Datasource Properties", the alias of a datasource and, for a reference to a
// common table expression, the CTE's name.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"

class QLineEdit;
class TvqDatasource;
class TvqDatasourceObject;

class TvqDatasourcePropsForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqDatasourcePropsForm(QWidget *Parent = nullptr);

    // The edited object is a TvqDatasource.
    void LoadFromObject() override;
    // On OK: a changed alias must not name another datasource of the SELECT block, and neither may the
    // object's own name once the alias is emptied; a changed CTE name must be free.
    void ValidateInput() override;
    // A changed alias is set (emptied on a derived table: a generated "Query" name instead); a changed
    // CTE name renames the CTE and every reference to it.
    void ApplyToObject() override;

    QLineEdit *ObjectEdit() const { return FObj; }
    QLineEdit *AliasEdit() const { return FAlias; }

private:
    TvqDatasource *FDatasource = nullptr;
    TvqDatasourceObject *FObjectDatasource = nullptr;
    QString FLoadedObject;
    QString FLoadedAlias;
    QLineEdit *FObj;
    QLineEdit *FAlias;
};
