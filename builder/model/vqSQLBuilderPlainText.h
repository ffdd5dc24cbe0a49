// TvqSQLBuilderPlainText: the SQL builder component that lays its text out on lines of its right margin.
#pragma once

#include "builder/model/vqBaseSQLBuilder.h"

class TSQLBuilderPiped;

class TvqSQLBuilderPlainText : public TvqBaseSQLBuilder
{
public:
    TvqSQLBuilderPlainText();

    bool DynamicIndents() const;
    void SetDynamicIndents(bool Value);
    bool DynamicRightMargin() const;
    void SetDynamicRightMargin(bool Value);

protected:
    std::unique_ptr<TSQLBuilder> CreateSQLBuilder() override;

private:
    TSQLBuilderPiped *Piped() const;
};
