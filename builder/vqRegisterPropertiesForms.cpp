/*
 * Registers the properties dialogs under string keys, so that code holding only a name can ask for
 * a form without including its header. The first call does the work and a static flag turns later
 * calls into no-ops. Each key is spelled exactly like the class it stands for. A new dialog needs
 * its header included here and a line in the function.
 */
#include "builder/dialogs/vqDatasourcePropsForm.h"
#include "builder/dialogs/vqLinkPropsForm.h"
#include "builder/props/vqQueryPropsAccessForm.h"
#include "builder/props/vqQueryPropsDb2Form.h"
#include "builder/props/vqQueryPropsFbForm.h"
#include "builder/props/vqQueryPropsForm.h"
#include "builder/props/vqQueryPropsIbForm.h"
#include "builder/props/vqQueryPropsMSForm.h"
#include "builder/props/vqQueryPropsMYForm.h"
#include "builder/props/vqQueryPropsOracleForm.h"
#include "builder/props/vqQueryPropsPgForm.h"
#include "builder/props/vqQueryPropsSQLiteForm.h"
#include "builder/props/vqQueryPropsSbForm.h"
#include "builder/vqPropertiesForms.h"

// One line per dialog, under the key a syntax provider's GetPropertiesFormClass answers.
void RegisterBuiltinPropertiesForms()
{
    // The flag keeps its value between calls, so callers may call this whenever they need the
    // forms, without tracking whether it has run.
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    // The key is a plain string that the compiler cannot check against the template argument;
    // renaming a class means changing both.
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
