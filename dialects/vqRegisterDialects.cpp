/*
 * Fills the syntax-provider registry by calling each dialect's own registration function in turn;
 * the sequence of calls is what this code decides, and the automatic provider later probes in that
 * sequence.
 */
#include "dialects/vqRegisterDialects.h"

#include "dialects/access/vqACCESSSynProvider.h"
#include "dialects/db2/vqDB2SyntaxProvider.h"
#include "dialects/generic/vqSQL2003SyntaxProvider.h"
#include "dialects/generic/vqSQL89SyntaxProvider.h"
#include "dialects/generic/vqSQL92SyntaxProvider.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "dialects/informix/vqInformixSynProvider.h"
#include "dialects/interbase/vqFbSynProvider.h"
#include "dialects/interbase/vqIBSynProvider.h"
#include "dialects/mssql/vqMSSQLSynProvider.h"
#include "dialects/mysql/vqMYSQLSynProvider.h"
#include "dialects/oracle/vqOracleSynProvider.h"
#include "dialects/postgresql/vqPGSQLSynProvider.h"
#include "dialects/sqlite/vqSQLiteSyntaxProvider.h"
#include "dialects/sybase/vqSybaseSynProvider.h"

// One line per dialect, in probe order (see the header); a dialect added later goes in its place here.
void RegisterSyntaxProviders()
{
    RegisterUniversalSyntaxProvider();
    RegisterDB2SyntaxProvider();
    // Registers the class once, so running this again adds no second Sybase entry.
    RegisterSybaseSyntaxProvider();
    RegisterMSAccessSyntaxProvider();
    RegisterInformixSyntaxProvider();
    // Firebird is probed ahead of InterBase, the closely related server it descends from; swapping
    // them changes which is asked first.
    RegisterFirebirdSyntaxProvider();
    RegisterOracleSyntaxProvider();
    RegisterInterBaseSyntaxProvider();
    RegisterSQLiteSyntaxProvider();
    RegisterPgSQLSyntaxProvider();
    RegisterMySQLSyntaxProvider();
    RegisterMSSQLSyntaxProvider();
    // The standards come after the server products, and not by year: SQL-92 is last.
    RegisterSQL89SyntaxProvider();
    RegisterSQL2003SyntaxProvider();
    RegisterSQL92SyntaxProvider();
}
