#pragma once

#include "platform/dac/ConnectionSettings.h"

#include <QList>
#include <QString>
#include <memory>

class QTreeWidgetItem;
class TFQB;
class TFQBuilder;
class TvqDatasource;
class TvqTreeViewMetadata;

namespace apptest {

// A shown query window whose connection to these settings is open; null (with a test failure)
// when it did not open.
std::unique_ptr<TFQBuilder> connectedQueryWindow(const dac::ConnectionSettings &settings);
// Puts the text into the editor, clicks a run button and waits until the run's outcome shows.
// Returns false when it did not come (or the run did not start).
bool runText(TFQBuilder &window, const QString &sql, bool batch = false);
// The log's lines with their date and time cut off: "Executando...", "Erro: ..." and so on.
QStringList logEvents(const TFQBuilder &window);

// Opens a query window on the server through the connection dialog, for the profile "Banco" (kind: the
// server's index in the dialog). Returns the status text.
QString connectToServer(TFQB &shell, const dac::ConnectionSettings &server, int kind);
// The metadata tree of the window's builder page.
TvqTreeViewMetadata *metadataTree(TFQBuilder *window);
// The table's node in that tree (its name without regard to case), once the background load has shown
// it; null when it does not come.
QTreeWidgetItem *tableNode(TFQBuilder *window, const QString &table);
// The datasources of the main query's SELECT shown, in query order.
QList<TvqDatasource *> datasources(TFQBuilder *window);

} // namespace apptest
