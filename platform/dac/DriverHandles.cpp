/*
 * Reaches a client library already in the process, and its connection handle, through the Qt
 * driver.
 */
#include "platform/dac/DriverHandles.h"

#include "platform/dac/Connection.h"

#include <QSqlDriver>
#include <QVariant>
#include <dlfcn.h>

namespace dac {

void *loadedSymbol(const char *library, const char *symbol)
{
    void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    void *address = dlsym(handle, symbol);
    // Drops only the reference dlopen() added; the driver's own keeps the library loaded.
    dlclose(handle);
    return address;
}

void *driverHandle(Connection &connection)
{
    QSqlDriver *driver = connection.database().driver();
    if (driver == nullptr)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || handle.data() == nullptr)
        return nullptr;
    // The variant stores the handle pointer itself, so its data is read as a pointer to that
    // pointer.
    return *static_cast<void *const *>(handle.constData());
}

} // namespace dac
