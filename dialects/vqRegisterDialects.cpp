#include "dialects/vqRegisterDialects.h"

#include "dialects/generic/vqSQL92SyntaxProvider.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "dialects/mysql/vqMYSQLSynProvider.h"

// One line per dialect, in probe order (see the header); a dialect added later goes in its place here.
void RegisterSyntaxProviders()
{
    RegisterUniversalSyntaxProvider();
    RegisterMySQLSyntaxProvider();
    RegisterSQL92SyntaxProvider();
}
