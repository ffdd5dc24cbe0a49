// Server descriptors: per server kind, the answers the universal dialect depends on (identifier case,
// joins, quotes, databases, schemas) and the catalog routines its metadata operations forward to.
#pragma once

#include <QString>
#include <QStringList>

class TvqMetadataLoadEnvironment;
struct TvqLoadMetadataArgs;

enum TvqUniversalSyntaxServerType {
    ustMSSQL = 0,
    ustMSAccess = 1,
    ustMySQL = 2,
    ustOracle = 3,
    ustPostgreSQL = 4,
    ustFirebird = 5,
    ustInterbase = 6,
    ustDB2 = 7,
    ustSybase = 8,
    ustInformix = 9,
    ustSQLite = 10,
    ustUnknown = 11
};

// How a server treats unquoted identifiers (same values and order as the syntax providers' setting).
enum class TvqServerIdentCase { NonSensitive, SensitiveUpperCase, SensitiveLowerCase };

// Answers of a probe: the connected server is not of this kind (or the probe failed), compatible,
// exactly this kind, or cannot tell (the metadata provider cannot run SQL).
enum TvqServerProbe { spNotThisServer = 0, spCompatible = 1, spExact = 2, spUnknown = 3 };

class TvqServerDescriptor
{
public:
    virtual ~TvqServerDescriptor() = default;

    virtual TvqServerIdentCase GetIdentCaseSens() const { return TvqServerIdentCase::NonSensitive; }
    virtual bool JoinsMustBeNested() const { return false; }
    virtual bool SupportsCrossJoin() const { return true; }
    virtual bool AllowsConditionsAsValues() const { return false; }
    virtual bool SupportsMultipleDatabases() const { return true; }
    virtual bool SupportsSchemas() const { return true; }
    virtual QString GetQuoteBegin() const { return QStringLiteral("\""); }
    virtual QString GetQuoteEnd() const { return QStringLiteral("\""); }
    virtual TvqUniversalSyntaxServerType ServerType() const = 0;

    virtual int IsSupportConnectedServer(TvqMetadataLoadEnvironment &env) const = 0;
    // The current database as one name part; empty when unknown.
    virtual QStringList GetDefaultDatabaseName(TvqMetadataLoadEnvironment &env) const = 0;
    virtual bool GetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas) const = 0;
    virtual bool GetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list) const = 0;
    virtual bool LoadMetadataObjects(const TvqLoadMetadataArgs &args) const = 0;
    virtual bool LoadMetadataRelations(const TvqLoadMetadataArgs &args) const = 0;
};

// The descriptor of a server kind; one shared stateless instance each (ustUnknown included).
const TvqServerDescriptor &ServerDescriptorFor(TvqUniversalSyntaxServerType type);

// The descriptors, one class per server kind; their answers come from one table in the source.
#define VQ_DECLARE_SERVER_DESCRIPTOR(Name)                                                                   \
    class Name : public TvqServerDescriptor                                                                  \
    {                                                                                                        \
    public:                                                                                                  \
        TvqServerIdentCase GetIdentCaseSens() const override;                                                \
        bool JoinsMustBeNested() const override;                                                             \
        bool SupportsCrossJoin() const override;                                                             \
        bool AllowsConditionsAsValues() const override;                                                      \
        bool SupportsMultipleDatabases() const override;                                                     \
        bool SupportsSchemas() const override;                                                               \
        QString GetQuoteBegin() const override;                                                              \
        QString GetQuoteEnd() const override;                                                                \
        TvqUniversalSyntaxServerType ServerType() const override;                                            \
        int IsSupportConnectedServer(TvqMetadataLoadEnvironment &env) const override;                        \
        QStringList GetDefaultDatabaseName(TvqMetadataLoadEnvironment &env) const override;                  \
        bool GetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas) const override;    \
        bool GetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list) const override;            \
        bool LoadMetadataObjects(const TvqLoadMetadataArgs &args) const override;                            \
        bool LoadMetadataRelations(const TvqLoadMetadataArgs &args) const override;                          \
    };

VQ_DECLARE_SERVER_DESCRIPTOR(TvqUnknownServerDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqMSSQLDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqMSAccessDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqMySQLDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqOracleDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqPostgreSQLDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqInterbaseDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqFirebirdDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqDB2Descriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqSybaseDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqInformixDescriptor)
VQ_DECLARE_SERVER_DESCRIPTOR(TvqSQLiteDescriptor)

#undef VQ_DECLARE_SERVER_DESCRIPTOR
