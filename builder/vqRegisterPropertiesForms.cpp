#include "builder/vqDatasourcePropsForm.h"
#include "builder/vqLinkPropsForm.h"
#include "builder/vqPropertiesForms.h"
#include "builder/vqQueryPropsAccessForm.h"
#include "builder/vqQueryPropsDb2Form.h"
#include "builder/vqQueryPropsFbForm.h"
#include "builder/vqQueryPropsIbForm.h"
#include "builder/vqQueryPropsForm.h"
#include "builder/vqQueryPropsMSForm.h"
#include "builder/vqQueryPropsMYForm.h"
#include "builder/vqQueryPropsOracleForm.h"
#include "builder/vqQueryPropsPgForm.h"
#include "builder/vqQueryPropsSQLiteForm.h"
#include "builder/vqQueryPropsSbForm.h"

// One line per dialog, under the key a syntax provider's GetPropertiesFormClass answers.
void RegisterBuiltinPropertiesForms()
{
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    RegisterPropertiesForm<TvqDatasourcePropsForm>(QStringLiteral("TvqDatasourcePropsForm"));
    RegisterPropertiesForm<TvqLinkPropsForm>(QStringLiteral("TvqLinkPropsForm"));
    RegisterPropertiesForm<TvqQueryPropsForm>(QStringLiteral("TvqQueryPropsForm"));
    RegisterPropertiesForm<TvqQueryPropsMSForm>(QStringLiteral("TvqQueryPropsMSForm"));
    RegisterPropertiesForm<TvqQueryPropsMYForm>(QStringLiteral("TvqQueryPropsMYForm"));
    RegisterPropertiesForm<TvqQueryPropsPgForm>(QStringLiteral("TvqQueryPropsPgForm"));
    RegisterPropertiesForm<TvqQueryPropsSQLiteForm>(QStringLiteral("TvqQueryPropsSQLiteForm"));
    RegisterPropertiesForm<TvqQueryPropsDb2Form>(QStringLiteral("TvqQueryPropsDb2Form"));
    RegisterPropertiesForm<TvqQueryPropsOracleForm>(QStringLiteral("TvqQueryPropsOracleForm"));
    RegisterPropertiesForm<TvqQueryPropsSbForm>(QStringLiteral("TvqQueryPropsSbForm"));
    RegisterPropertiesForm<TvqQueryPropsFbForm>(QStringLiteral("TvqQueryPropsFbForm"));
    RegisterPropertiesForm<TvqQueryPropsIbForm>(QStringLiteral("TvqQueryPropsIbForm"));
    RegisterPropertiesForm<TvqQueryPropsAccessForm>(QStringLiteral("TvqQueryPropsAccessForm"));
}
