/*
 * Holds the workload's links and markers in an in-memory SQLite database and answers link, marker
 * and path questions over them. Rows come in either as SQL texts, compiled one by one, or through
 * two prepared inserts; the link indexes are a separate step, so queries can run with or without
 * them. The path search exists twice: as a loop of set inserts that keeps its state in the reach
 * and goal tables, and as one recursive query. The two row queries are compiled on first use and
 * kept until the destructor.
 */
#include "sqlite_peer.h"

#include <sqlite3.h>

#include <stdexcept>

namespace korvo::bench {
namespace {

// linksAtUnit reads these columns by position, so their order matters. Sorting by rowid keeps the
// order of the rows the same whether or not the link indexes exist.
constexpr const char* kUnitQuery =
    "SELECT first, flags, label, second FROM link WHERE first = ?1 OR second = ?1 "
    "ORDER BY rowid";
constexpr const char* kMarkerQuery =
    "SELECT unit, flags, label, value FROM marker WHERE value = ?1 ORDER BY rowid";

// The wave in (unit, depth) pairs, breadth first thanks to ORDER BY depth and
// cut short by the outer LIMIT at the first goal unit; UNION keeps a unit
// reached again at the same depth from being expanded twice. The walk back
// then follows links into the current unit, one depth lower each step, and
// the first chain that lands on a start unit is a shortest one.
constexpr const char* kRecursiveWay = R"(
WITH RECURSIVE
wave(unit, depth) AS (
  SELECT unit, 1 FROM marker WHERE value = ?1
  UNION
  SELECT l.second, w.depth + 1 FROM wave w JOIN link l ON l.first = w.unit AND l.flags = 2
  UNION
  SELECT l.first, w.depth + 1 FROM wave w JOIN link l ON l.second = w.unit AND l.flags = 1
  ORDER BY 2
),
found(unit, depth) AS (
  SELECT unit, depth FROM wave WHERE unit IN (SELECT unit FROM marker WHERE value = ?2) LIMIT 1
),
back(unit, k, path) AS (
  SELECT unit, depth, CAST(unit AS TEXT) FROM found
  UNION ALL
  SELECT l.first, b.k - 1, l.first || ',' || b.path
    FROM back b JOIN link l ON l.second = b.unit AND l.flags = 2 WHERE b.k > 1
  UNION ALL
  SELECT l.second, b.k - 1, l.second || ',' || b.path
    FROM back b JOIN link l ON l.first = b.unit AND l.flags = 1 WHERE b.k > 1
  ORDER BY 2 DESC
)
SELECT path FROM back WHERE k = 1 AND unit IN (SELECT unit FROM marker WHERE value = ?1) LIMIT 1
)";

// Owns one compiled statement for the length of a scope. The constructor may throw without a leak,
// because SQLite leaves the handle null when preparing fails.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  sqlite3_stmt* get() { return stmt_; }
  void bindText(int index, std::string_view text) {
    // SQLITE_STATIC means SQLite keeps only the pointer, so the text must stay alive until reset()
    // clears the binding or the statement is finalized.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void bindInt(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  // True while there is a row.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
      throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(db_));
    return false;
  }
  void reset() {
    // A stepped statement must be reset before it accepts new bindings. Clearing them also drops
    // borrowed text pointers, so every parameter has to be bound again before the next step.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // Runs a statement that returns no rows, and returns the rows it changed.
  int run() {
    step();
    // Rows skipped by INSERT OR IGNORE do not count as changes; wayByLevels relies on this to see
    // that a level added nothing new.
    int changed = sqlite3_changes(db_);
    reset();
    return changed;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

SqlitePeer::SqlitePeer() {
  check(sqlite3_open(":memory:", &db_), "open");
  exec("PRAGMA temp_store = MEMORY");
  exec("CREATE TABLE link(first INTEGER, flags INTEGER, label TEXT, second INTEGER)");
  exec("CREATE TABLE marker(unit INTEGER, flags INTEGER, label TEXT, value TEXT)");
  // The primary key allows one row per unit, so with INSERT OR IGNORE the first, and therefore
  // smallest, depth of a unit stays.
  exec("CREATE TABLE reach(unit INTEGER PRIMARY KEY, depth INTEGER, pred INTEGER)");
  exec("CREATE INDEX reach_depth ON reach(depth)");
  exec("CREATE TABLE goal(unit INTEGER PRIMARY KEY)");
}

SqlitePeer::~SqlitePeer() {
  // Statements go before the connection, since sqlite3_close refuses to close while any are left.
  // Finalizing a query that was never prepared is a no-op on null.
  sqlite3_finalize(unitQuery_);
  sqlite3_finalize(markerQuery_);
  sqlite3_close(db_);
}

void SqlitePeer::check(int rc, const char* what) {
  if (rc != SQLITE_OK) {
    throw std::runtime_error(std::string("sqlite ") + what + ": " +
                             (db_ != nullptr ? sqlite3_errmsg(db_) : "no database"));
  }
}

void SqlitePeer::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is SQLite's allocation, so it is copied before being freed, and freed before the
    // throw.
    std::string text = std::string("sqlite exec: ") + (message != nullptr ? message : "?");
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

// The caller owns the result; the cached queries are finalized in the destructor.
sqlite3_stmt* SqlitePeer::prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  check(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), "prepare");
  return stmt;
}

void SqlitePeer::loadTexts(const TextList& inserts) {
  // One transaction around all inserts avoids a commit per row.
  exec("BEGIN");
  for (std::size_t i = 0; i < inserts.size(); ++i) exec(inserts[i]);
  exec("COMMIT");
}

void SqlitePeer::loadPrepared(const Workload& workload) {
  exec("BEGIN");
  {
    // The inner block finalizes both inserts before COMMIT runs.
    Statement link(db_, "INSERT INTO link VALUES(?1, ?2, ?3, ?4)");
    for (const LinkRecord& l : workload.links) {
      link.bindInt(1, l.first);
      link.bindInt(2, l.endFlags);
      link.bindText(3, linkLabel(l.label));
      link.bindInt(4, l.second);
      link.run();
    }
    Statement marker(db_, "INSERT INTO marker VALUES(?1, 0, 'm', ?2)");
    for (const MarkerRecord& m : workload.markers) {
      marker.bindInt(1, m.unit);
      marker.bindText(2, m.value);
      marker.run();
    }
  }
  exec("COMMIT");
}

void SqlitePeer::createIndexes() {
  // The unit query matches either end of a link, so each end gets an index of its own.
  exec("CREATE INDEX link_first ON link(first)");
  exec("CREATE INDEX link_second ON link(second)");
  indexed_ = true;
}

void SqlitePeer::dropIndexes() {
  exec("DROP INDEX IF EXISTS link_first");
  exec("DROP INDEX IF EXISTS link_second");
  indexed_ = false;
}

int SqlitePeer::linksAtUnit(std::int32_t unit) {
  if (unitQuery_ == nullptr) unitQuery_ = prepare(kUnitQuery);
  sqlite3_bind_int(unitQuery_, 1, unit);
  int rows = 0;
  std::int64_t sum = 0;
  // Every column is read and added to checksum_, so the cost of fetching the values is part of the
  // query and not only the stepping.
  while (sqlite3_step(unitQuery_) == SQLITE_ROW) {
    sum += sqlite3_column_int(unitQuery_, 0) + sqlite3_column_int(unitQuery_, 1) +
           sqlite3_column_int(unitQuery_, 3) + sqlite3_column_bytes(unitQuery_, 2);
    sum += sqlite3_column_text(unitQuery_, 2)[0];
    ++rows;
  }
  sqlite3_reset(unitQuery_);
  checksum_ += sum;
  return rows;
}

int SqlitePeer::markersWithValue(std::string_view value) {
  if (markerQuery_ == nullptr) markerQuery_ = prepare(kMarkerQuery);
  // The binding outlives this call and would then point at the caller's old text, but each call
  // binds again before it steps.
  sqlite3_bind_text(markerQuery_, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  int rows = 0;
  std::int64_t sum = 0;
  while (sqlite3_step(markerQuery_) == SQLITE_ROW) {
    sum += sqlite3_column_int(markerQuery_, 0) + sqlite3_column_int(markerQuery_, 1) +
           sqlite3_column_bytes(markerQuery_, 2) + sqlite3_column_bytes(markerQuery_, 3);
    sum += sqlite3_column_text(markerQuery_, 3)[0];
    ++rows;
  }
  sqlite3_reset(markerQuery_);
  checksum_ += sum;
  return rows;
}

// Breadth-first search, one depth per round. Flags 2 lets a link be walked from first to second,
// flags 1 from second to first. With start unit 1 and links (1, 2, flags 2) and (3, 2, flags 1),
// forward adds unit 2 at depth 2 with pred 1, then backward adds unit 3 at depth 3 with pred 2. If
// 3 is a goal, the walk back collects 3, 2, 1 and returns 1, 2, 3.
std::vector<std::int32_t> SqlitePeer::wayByLevels(std::string_view startValue,
                                                  std::string_view goalValue) {
  // Rows left from an earlier search would make INSERT OR IGNORE skip units that this one has yet
  // to reach.
  exec("DELETE FROM reach");
  exec("DELETE FROM goal");
  Statement seed(db_,
                 "INSERT OR IGNORE INTO reach SELECT unit, 1, NULL FROM marker WHERE value = ?1");
  Statement goals(db_, "INSERT OR IGNORE INTO goal SELECT unit FROM marker WHERE value = ?1");
  Statement found(db_,
                  "SELECT min(r.unit) FROM reach r JOIN goal g ON g.unit = r.unit "
                  "WHERE r.depth = ?1");
  Statement forward(
      db_,
      "INSERT OR IGNORE INTO reach SELECT l.second, ?1 + 1, l.first "
      "FROM reach r JOIN link l ON l.first = r.unit WHERE r.depth = ?1 AND l.flags = 2");
  Statement backward(
      db_,
      "INSERT OR IGNORE INTO reach SELECT l.first, ?1 + 1, l.second "
      "FROM reach r JOIN link l ON l.second = r.unit WHERE r.depth = ?1 AND l.flags = 1");
  Statement pred(db_, "SELECT pred FROM reach WHERE unit = ?1");

  seed.bindText(1, startValue);
  if (seed.run() == 0) return {};
  goals.bindText(1, goalValue);
  if (goals.run() == 0) return {};
  std::int64_t goalUnit = 0;
  bool reached = false;
  for (std::int64_t depth = 1;; ++depth) {
    found.bindInt(1, depth);
    // min() over no rows still yields one row, holding NULL, so the type tells whether this depth
    // has a goal. Of several goals the smallest unit wins. Testing before expanding gives a chain
    // of one unit when a start is also a goal.
    if (found.step() && sqlite3_column_type(found.get(), 0) != SQLITE_NULL) {
      goalUnit = sqlite3_column_int64(found.get(), 0);
      reached = true;
    }
    found.reset();
    if (reached) break;
    forward.bindInt(1, depth);
    backward.bindInt(1, depth);
    // The sum makes both directions run on every level. Zero new units means the wave is
    // exhausted; otherwise reach has grown, so the loop ends on a finite graph.
    if (forward.run() + backward.run() == 0) return {};
  }
  std::vector<std::int32_t> chain;
  for (std::int64_t unit = goalUnit;;) {
    chain.push_back(static_cast<std::int32_t>(unit));
    pred.bindInt(1, unit);
    // Start units were seeded with a NULL pred, which ends the walk.
    const bool more = pred.step() && sqlite3_column_type(pred.get(), 0) != SQLITE_NULL;
    if (more) unit = sqlite3_column_int64(pred.get(), 0);
    pred.reset();
    if (!more) break;
  }
  return {chain.rbegin(), chain.rend()};
}

std::vector<std::int32_t> SqlitePeer::wayByRecursiveQuery(std::string_view startValue,
                                                          std::string_view goalValue) {
  Statement query(db_, kRecursiveWay);
  query.bindText(1, startValue);
  query.bindText(2, goalValue);
  // No row means no chain; otherwise the path is text such as "1,2,3", which parseChain turns into
  // units.
  if (!query.step()) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
  return parseChain(text != nullptr ? text : "");
}

// SQLite's counter covers the whole process, not one connection, so callers compare two readings.
std::int64_t SqlitePeer::memoryUsed() { return sqlite3_memory_used(); }

std::string SqlitePeer::unitQueryPlan() {
  Statement plan(db_, (std::string("EXPLAIN QUERY PLAN ") + kUnitQuery).c_str());
  plan.bindInt(1, 1);
  std::string text;
  while (plan.step()) {
    if (!text.empty()) text += "; ";
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail; several steps are joined with "; ".
    text += reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
  }
  return text;
}

}  // namespace korvo::bench
