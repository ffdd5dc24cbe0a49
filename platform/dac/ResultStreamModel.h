#pragma once

#include "platform/dac/DacError.h"
#include "platform/dac/FieldDefinition.h"
#include "platform/dac/MemoryTable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>
#include <optional>

namespace dac {

class Session;
struct RowPage;

// Read-only item model over a result set that is still open on a session's worker: it holds the
// rows read so far and reads the next page on the worker when a view asks for more (canFetchMore,
// fetchMore), so the first rows show at once and memory grows only with what has been scrolled.
// Headers and cells (cellData) as in MemoryTableModel.
class ResultStreamModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int IsNullRole = Qt::UserRole + 1; // as MemoryTableModel's
    // Rows read by one fetchMore.
    static constexpr int PageRows = 2000;
    // Rows read by each step of readToEnd: fewer trips to the worker, still short on the UI thread.
    static constexpr int ReadToEndRows = 10000;

    // How a read to the end stands (readStateChanged).
    enum class ReadState {
        Reading,   // it has begun, or a page has come and the next is on its way
        Done,      // the last row is read
        Cancelled, // stopReadingToEnd: the rest stays on the cursor
        Ended,     // the rows stopped otherwise: an error, stopFetching, the session going
    };

    explicit ResultStreamModel(QObject *parent = nullptr);
    ~ResultStreamModel() override;

    // Shows the rows read so far; cursor is the session's open cursor for the rest (0: none, the
    // rows are all there is). The model closes the cursor when it is done with it.
    void setResult(Session *session, FieldDefinitions fields, QList<QVariantList> rows, quint64 cursor);
    // Forgets the session without touching it (it is going away with its cursors).
    void detachSession();
    // Stops reading: the cursor is closed and the rows read so far stay.
    void stopFetching();

    // Reads every row left, a page at a time on the worker as fetchMore does: the event loop runs
    // between pages, and views ask for no pages of their own meanwhile. Does nothing when there is
    // nothing left to read or it is reading already.
    void readToEnd();
    bool isReadingToEnd() const { return m_readingToEnd; }
    // Stops a read to the end: the page on its way still comes, and the rest waits on the cursor.
    void stopReadingToEnd();

    const FieldDefinitions &fieldDefinitions() const { return m_fields; }
    bool isComplete() const { return m_cursor == 0; }
    bool isFetching() const { return m_fetching; }
    // The error the last page came with, if any.
    const std::optional<DacError> &error() const { return m_error; }
    // The statement's further result sets, once this one has been read to its end.
    const QList<MemoryTable> &laterResultSets() const { return m_later; }
    void setLaterResultSets(QList<MemoryTable> tables) { m_later = std::move(tables); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A page has arrived (or the cursor has ended). error is empty when it was read.
    void pageArrived(const QString &error);
    // A read to the end has begun, gone a page further or stopped.
    void readStateChanged(dac::ResultStreamModel::ReadState state);

private:
    void requestPage(int rows);
    void appendPage(quint64 cursor, RowPage page, std::optional<DacError> error);
    // Ends a read to the end, if one is going, with state.
    void endReadingToEnd(ReadState state);

    Session *m_session = nullptr;
    quint64 m_cursor = 0;
    bool m_fetching = false;
    bool m_readingToEnd = false;
    std::optional<DacError> m_error;
    FieldDefinitions m_fields;
    void appendRows(QList<QVariantList> rows);

    // The rows' cells one after another in blocks of BlockRows rows, without a list per row: a
    // scrolled million rows cost a list header and an allocation less each, and growing never
    // copies what is already there.
    static constexpr int BlockRows = 1024;
    QList<QList<QVariant>> m_blocks;
    int m_rowCount = 0;
    QList<MemoryTable> m_later;
};

} // namespace dac
