#include "app/data/study/LocalBackend.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <set>

#include "app/data/AppError.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyTime.h"
#include "platform/files/FileSystem.h"
#include "platform/paths/AppPaths.h"
#include "platform/time/Clock.h"
#include "platform/json/Json.h"

namespace vamsu::app {

using namespace std::chrono_literals;

// ---- where the study lives -------------------------------------------------

BackendServices BackendServices::standard() {
  BackendServices s;
  s.files = &FileSystem::real();
  s.clock = &Clock::system();
  s.timers = &TimerSource::system();
  s.host = channelCloudHost();
  s.nudge = &DownloadNudge::processWide();
  const QString demo = qEnvironmentVariable("VAMSU_DATA");
  s.support = AppPaths::applicationSupport();
  s.cloudAllowed = demo.isEmpty();
  s.dataFolder = demo.isEmpty() ? s.support : demo;
  return s;
}

std::shared_ptr<VamsuStorage> openOwnStorage(const BackendServices& services) {
  return FileStorage::own(services.dataFolder, *services.files, *services.clock);
}

Future<std::shared_ptr<CloudStudy>> platformCloudStudy(const BackendServices& services) {
  if (!services.cloudAllowed || !services.host) {
    return Future<std::shared_ptr<CloudStudy>>::ready(nullptr);
  }
  return services.host->container().then([services](const std::optional<QString>& folder) {
    if (!folder || folder->isEmpty()) return std::shared_ptr<CloudStudy>();
    return std::make_shared<CloudStudy>(*folder, services.support, services.host, *services.files,
                                        *services.clock, *services.nudge);
  });
}

namespace {

bool cloudOn(const BackendServices& services) {
  if (!services.cloudAllowed) return false;
  try {
    return services.files->status(services.support + QLatin1Char('/') +
                                  QString::fromLatin1(CloudStudy::kMarker))
        .has_value();
  } catch (const std::exception&) {
    return false;
  }
}

template <typename T>
Future<T> ready(T value) {
  return Future<T>::ready(std::move(value));
}

bool isOnItsWay(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const StudyOnItsWay&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool isAppErrorWith(std::exception_ptr e, const QString& text) {
  try {
    std::rethrow_exception(e);
  } catch (const AppError& a) {
    return a.text() == text;
  } catch (...) {
    return false;
  }
}

std::vector<std::string> joinNames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto* list : {&a, &b}) {
    for (const std::string& n : *list) {
      if (seen.insert(n).second) out.push_back(n);
    }
  }
  return out;
}

// Natural order of two present values: numbers with numbers, texts with
// texts (by character codes); values of different kinds by kind.
int compareValues(const Json& a, const Json& b) {
  const auto rank = [](const Json& v) { return v.is_number() ? 0 : v.is_string() ? 1 : v.is_boolean() ? 2 : 3; };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) {
    if (a.is_number_integer() && b.is_number_integer() && !a.is_number_unsigned() && !b.is_number_unsigned()) {
      const auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.get<double>(), y = b.get<double>();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (ra == 1) {
    const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (ra == 2) return a.get<bool>() == b.get<bool>() ? 0 : (a.get<bool>() ? 1 : -1);
  return 0;
}

std::string trimmedUrl(std::string url) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!url.empty() && blank(static_cast<unsigned char>(url.back()))) url.pop_back();
  std::size_t start = 0;
  while (start < url.size() && blank(static_cast<unsigned char>(url[start]))) ++start;
  url = url.substr(start);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

Future<std::shared_ptr<VamsuStorage>> openStorage(const BackendServices& services) {
  if (!cloudOn(services)) return ready(openOwnStorage(services));
  return platformCloudStudy(services).then([services](const std::shared_ptr<CloudStudy>& cloud) {
    return cloud ? cloud->storage() : openOwnStorage(services);
  });
}

// ---- mailbox identity ------------------------------------------------------

std::optional<PostbusIdentity> PostbusIdentity::of(const Study& study, const std::string& address) {
  const std::string wanted = trimmedUrl(address);
  for (const Row& row : study.rows("postbus")) {
    const auto text = [&](const char* key) -> std::optional<std::string> {
      const auto it = row->find(key);
      if (it == row->end() || !it->is_string()) return std::nullopt;
      return it->get<std::string>();
    };
    const auto url = text("url"), user = text("user_id"), secret = text("secret");
    if (url && user && secret && trimmedUrl(*url) == wanted) return PostbusIdentity{*url, *user, *secret};
  }
  return std::nullopt;
}

Json PostbusIdentity::toRow() const {
  return Json{{"id", "postbus"}, {"url", url}, {"user_id", userId}, {"secret", secret}};
}

// ---- the backend -----------------------------------------------------------

LocalBackend::LocalBackend(BackendServices services, std::shared_ptr<VamsuStorage> storage)
    : services_(std::move(services)), storage_(std::move(storage)) {
  findCloud_ = [services = services_] { return platformCloudStudy(services); };
}

LocalBackend::~LocalBackend() {
  *alive_ = false;
  if (watchTimer_) services_.timers->cancel(watchTimer_);
  if (backupTimer_) services_.timers->cancel(backupTimer_);
}

Future<std::shared_ptr<LocalBackend>> LocalBackend::open(BackendServices services) {
  return openStorage(services).then([services](const std::shared_ptr<VamsuStorage>& storage) {
    auto backend = std::make_shared<LocalBackend>(services, storage);
    return backend->firstLoad().then([backend](const Done&) {
      backend->watch();
      backend->startBackups();
      return backend;
    });
  });
}

void LocalBackend::post(std::function<void()> fn) {
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

template <typename T>
Future<T> LocalBackend::serial(std::function<Future<T>()> action) {
  Future<T> result;
  queue_.push_back([action = std::move(action), result]() -> Future<Done> {
    Future<T> step;
    try {
      step = action();
    } catch (...) {
      step = Future<T>::failed(std::current_exception());
    }
    step.forward(result);
    return step.settled();
  });
  // A step never starts inside the call that queued it.
  if (!running_ && !pumping_ && !pumpPosted_) {
    pumpPosted_ = true;
    post([this] {
      pumpPosted_ = false;
      pump();
    });
  }
  return result;
}

void LocalBackend::pump() {
  if (pumping_) return;
  pumping_ = true;
  while (!running_ && !queue_.empty()) {
    auto step = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    // A step that finishes at once lets this loop go on; one that finishes
    // later starts the loop again itself.
    step().listen([this, alive = alive_](const Done*, std::exception_ptr) {
      if (!*alive) return;
      running_ = false;
      if (!pumping_) pump();
    });
  }
  pumping_ = false;
}

std::string LocalBackend::now() const { return isoMoment(services_.clock->nowMicros()); }

std::string LocalBackend::newId() { return rowId(services_.clock->nowMicros(), idCounter_++); }

void LocalBackend::setReadError(std::optional<QString> text) {
  if (readError_ == text) return;
  readError_ = std::move(text);
  emit readErrorChanged();
}

Rows LocalBackend::select(const std::string& table, const std::optional<std::string>& orderBy,
                          bool ascending, std::optional<std::size_t> limit) const {
  Rows rows = tables_.rows(table);
  if (orderBy) {
    const std::string& column = *orderBy;
    const auto valueOf = [&](const Row& r) -> const Json* {
      const auto it = r->find(column);
      return it == r->end() || it->is_null() ? nullptr : &*it;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
      const Json* x = valueOf(a);
      const Json* y = valueOf(b);
      if (!x || !y) return x != nullptr && y == nullptr;  // absent values last
      const int c = compareValues(*x, *y);
      return ascending ? c < 0 : c > 0;
    });
  }
  if (limit && *limit < rows.size()) rows.resize(*limit);
  return rows;
}

// ---- commits ---------------------------------------------------------------

Future<std::optional<std::string>> LocalBackend::currentStamp() {
  return storage_->stamp().recover([](std::exception_ptr) { return std::optional<std::string>(); });
}

Future<bool> LocalBackend::apply(Action action, bool refuseArrived) {
  return storage_->latest()
      .settled()
      .then([this](const Done&) -> Future<Base> {
        const auto fresh = [this] {
          return read().then([](const ReadOutcome& r) { return Base{r.study, r.stamp, true}; });
        };
        if (readError_ || moving_ || !tables_.hasRows()) return fresh();
        return currentStamp().then([this, fresh](const std::optional<std::string>& current) -> Future<Base> {
          if (current == stamp_) return ready(Base{tables_, stamp_, false});
          return fresh();
        });
      })
      .then([this, action = std::move(action), refuseArrived](const Base& base) -> Future<bool> {
        if (refuseArrived && !tables_.hasRows() && base.study.hasRows()) {
          // The study arrived while the first programme was being made:
          // take it over instead of writing a second one beside it.
          if (base.read) adopt(base.study, base.stamp);
          throw AppError(errors::alreadyHere());
        }
        std::optional<StudyEdit> edit = action(base.study);
        if (!edit) {
          if (base.read) adopt(base.study, base.stamp);
          return ready(false);
        }
        const Study old = moving_ ? Study() : tables_;
        if (old.hasRows() && !keepsStudy(old, edit->tables, edit->removed)) {
          throw AppError(errors::tooMuch());
        }
        std::string text;
        try {
          text = encodeStudy(edit->tables);
        } catch (const std::exception&) {
          throw AppError(errors::couldNotSave());
        }
        const Study next = std::move(edit->tables);
        return storage_->write(text)
            .recover([this](std::exception_ptr) -> Future<std::optional<std::string>> {
              // Whatever the file holds now is what counts.
              return loadNow().settled().then(
                  [](const Done&) -> std::optional<std::string> { throw AppError(errors::couldNotSave()); });
            })
            .then([this](const std::optional<std::string>& written) {
              return written ? ready(written) : currentStamp();
            })
            .then([this, next, wasRead = base.read](const std::optional<std::string>& newStamp) {
              const std::vector<std::string> oldNames = tables_.names();
              tables_ = next;
              stamp_ = newStamp;
              moving_ = false;
              setReadError(std::nullopt);
              if (wasRead) announce(joinNames(oldNames, tables_.names()));
              return true;
            });
      });
}

Future<Done> LocalBackend::insert(const std::string& table, const Json& values) {
  return serial<Done>([this, table, values] {
    return apply(
               [this, table, values](const Study& base) -> std::optional<StudyEdit> {
                 Json row = Json::object();
                 row["id"] = newId();
                 row["created_at"] = now();
                 if (values.is_object()) {
                   for (const auto& [key, value] : values.get_ref<const Json::object_t&>()) row[key] = value;
                 }
                 return StudyEdit{0, insertRow(base, table, std::move(row))};
               },
               table == "programs")
        .then([this, table](bool wrote) {
          if (wrote) announceWritten({table});
          return Done{};
        });
  });
}

Future<Done> LocalBackend::update(const std::string& table, const std::string& id, const Json& values) {
  return serial<Done>([this, table, id, values] {
    auto missing = std::make_shared<bool>(false);
    return apply([this, table, id, values, missing](const Study& base) -> std::optional<StudyEdit> {
             Json changes = values.is_object() ? values : Json::object();
             changes["updated_at"] = now();
             auto next = updateRow(base, table, id, changes);
             if (!next) {
               *missing = true;
               return std::nullopt;
             }
             return StudyEdit{0, std::move(*next)};
           })
        .then([this, table, missing](bool wrote) {
          if (*missing) throw AppError(errors::noLongerExists());
          if (wrote) announceWritten({table});
          return Done{};
        });
  });
}

Future<Done> LocalBackend::remove(const std::string& table, const std::string& id) {
  return serial<Done>([this, table, id] {
    return apply([table, id](const Study& base) { return deleteRow(base, table, id); })
        .then([this, table](bool wrote) {
          if (wrote) announceWritten({table});
          return Done{};
        });
  });
}

Future<bool> LocalBackend::dropGeneral(const std::vector<QString>& names, bool move, const QString& name,
                                       const std::string& status) {
  return serial<bool>([this, names, move, name, status] {
    return apply([this, names, move, name, status](const Study& base) {
             return withoutGeneral(base, names, newId(), move, name, now(), status);
           })
        .then([this](bool wrote) {
          if (wrote) announceWritten({"programs", "courses", "study_sessions"});
          return wrote;
        });
  });
}

// ---- reads -----------------------------------------------------------------

Future<LocalBackend::ReadOutcome> LocalBackend::read(bool chosen, bool report) {
  const Study memory = moving_ ? Study() : tables_;
  auto storage = storage_;
  return storage->stamp()
      .then([this, storage, memory, chosen](const std::optional<std::string>& stamp) {
        return storage->read().then([this, storage, memory, chosen, stamp](const std::optional<std::string>& text) {
          Study study;
          if (!text) {
            if (storage->linked() || memory.hasRows()) throw AppError(errors::unreadable());
          } else {
            study = parseStudy(*text);
          }
          const bool acceptable = chosen ? study.hasRows() && keepsProgram(memory, study)
                                         : keepsStudy(memory, study, 0);
          Future<bool> fine = memory.hasRows() && !acceptable ? replacedOnPurpose() : ready(true);
          return fine.then([this, study, stamp](bool ok) {
            if (!ok) throw AppError(errors::unreadable());
            return noteSource().then([this, study, stamp](const Done&) {
              if (stamp != stamp_) ++readsChanged_;
              return ReadOutcome{stamp, study};
            });
          });
        });
      })
      .recover([this, memory, report](std::exception_ptr e) -> ReadOutcome {
        const QString text = isOnItsWay(e) && !memory.hasRows() ? errors::fetching() : errors::unreadable();
        if (report) setReadError(text);
        throw AppError(text);
      });
}

Future<bool> LocalBackend::replacedOnPurpose() {
  CloudStudy* cloud = storage_->cloud();
  if (!cloud) return ready(false);
  return cloud->shared_from_this()
      ->source()
      .then([this](const std::optional<StudySource>& source) {
        if (source && sourceAt_ && source->at != *sourceAt_) {
          sourceAt_ = source->at;
          return true;
        }
        return false;
      })
      .recover([](std::exception_ptr) { return false; });
}

Future<Done> LocalBackend::noteSource() {
  CloudStudy* cloud = storage_->cloud();
  if (!cloud || sourceAt_) return done();
  // A record that could not be read is not noted as "none": the next read
  // tries again, so a later record is never taken for a new replacement.
  return cloud->shared_from_this()
      ->source()
      .then([this](const std::optional<StudySource>& source) {
        if (!sourceAt_) sourceAt_ = source ? source->at : 0;
        return Done{};
      })
      .recover([](std::exception_ptr) { return Done{}; });
}

void LocalBackend::adopt(const Study& study, const std::optional<std::string>& stamp) {
  const std::vector<std::string> oldNames = tables_.names();
  tables_ = study;
  stamp_ = stamp;
  moving_ = false;
  setReadError(std::nullopt);
  announce(joinNames(oldNames, tables_.names()));
}

void LocalBackend::announce(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    post([this, table = QString::fromStdString(name)] { emit changes(table); });
  }
}

void LocalBackend::announceWritten(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    post([this, table = QString::fromStdString(name)] { emit written(table); });
  }
}

void LocalBackend::readChoice() {
  // Without a folder link the study is never kept apart from it.
  keptLocal_ = false;
  choiceRead_ = true;
}

Future<Done> LocalBackend::loadNow(bool chosen) {
  readChoice();
  return read(chosen).then([this](const ReadOutcome& r) {
    adopt(r.study, r.stamp);
    return Done{};
  });
}

Future<Done> LocalBackend::load() {
  return serial<Done>([this] { return loadNow(false); });
}

Future<Done> LocalBackend::reload() {
  return serial<Done>([this] { return loadNow(true); });
}

Future<Done> LocalBackend::refreshStep() {
  return storage_->latest().settled().then([this](const Done&) -> Future<Done> {
    if (readError_) return loadNow();
    return currentStamp().then([this](const std::optional<std::string>& current) -> Future<Done> {
      if (current == stamp_) return done();
      return loadNow();
    });
  });
}

Future<Done> LocalBackend::refresh() {
  return serial<Done>([this] { return refreshStep(); });
}

void LocalBackend::checkForChanges() {
  if (checking_) return;
  checking_ = true;
  serial<Done>([this] { return refreshStep(); }).listen([this, alive = alive_](const Done*, std::exception_ptr) {
    if (*alive) checking_ = false;
  });
}

// ---- opening, watch and backups --------------------------------------------

Future<Done> LocalBackend::firstLoad() {
  Future<Done> opened;
  auto late = std::make_shared<bool>(false);
  const TimerId cap = services_.timers->start(2s, [this, opened, late, alive = alive_] {
    if (!*alive || opened.isDone()) return;
    *late = true;
    if (!readError_) setReadError(errors::fetching());
    opened.complete(Done{});
  });
  load().listen([this, opened, late, cap, alive = alive_](const Done*, std::exception_ptr) {
    if (!*alive) return;
    if (*late) {
      backupNow();
    } else {
      services_.timers->cancel(cap);
    }
    opened.complete(Done{});
  });
  return opened;
}

void LocalBackend::watch() {
  watchTimer_ = services_.timers->start(2s, [this, alive = alive_] {
    if (!*alive) return;
    checkForChanges();
    watch();
  });
}

void LocalBackend::startBackups() {
  backupNow();
  backupTimer_ = services_.timers->start(std::chrono::hours(6), [this, alive = alive_] {
    if (!*alive) return;
    startBackups();
  });
}

void LocalBackend::backupNow() {
  if (readError_) return;
  storage_->backup().listen([](const Done*, std::exception_ptr) {});
}

// ---- moving into and out of the cloud --------------------------------------

void LocalBackend::restore(const Saved& saved) {
  storage_ = saved.storage;
  adopt(saved.tables, saved.stamp);
  setReadError(saved.readError);
}

Future<bool> LocalBackend::moveTo(std::shared_ptr<VamsuStorage> next, std::function<Future<Done>()> followUp) {
  const Saved saved{tables_, readError_, stamp_, storage_};
  storage_ = std::move(next);
  stamp_.reset();
  moving_ = true;
  return read(false, false)
      .then([](const ReadOutcome& r) { return std::optional<ReadOutcome>(r); })
      .recover([](std::exception_ptr) { return std::optional<ReadOutcome>(); })
      .then([this, saved, followUp = std::move(followUp)](const std::optional<ReadOutcome>& r) -> Future<bool> {
        if (!r) {
          restore(saved);
          return ready(false);
        }
        adopt(r->study, r->stamp);
        return followUp()
            .then([](const Done&) { return true; })
            .recover([this, saved](std::exception_ptr e) -> bool {
              restore(saved);
              std::rethrow_exception(e);
            });
      });
}

Future<Done> LocalBackend::joinCloud(const QString& device, bool keepShared) {
  return serial<Done>([this, device, keepShared]() -> Future<Done> {
    if (inCloud()) return done();
    return findCloud_().then([this, device, keepShared](const std::shared_ptr<CloudStudy>& cloud) -> Future<Done> {
      if (!cloud) throw AppError(errors::cloudOff(AppPaths::cloudContainer()));
      auto cloudStorage = cloud->storage();
      return cloudStorage->read()
          .recover([](std::exception_ptr) -> std::optional<std::string> { throw AppError(errors::unreadable()); })
          .then([this, cloud, cloudStorage, device, keepShared](const std::optional<std::string>& sharedText) {
            std::optional<Study> shared = tryParseStudy(sharedText);
            if (shared && !shared->hasRows()) shared.reset();
            // A record that cannot be read might name a study on its way:
            // nothing is replaced on a guess.
            return cloud->source()
                .recover([](std::exception_ptr) -> std::optional<StudySource> {
                  throw AppError(errors::unreadable());
                })
                .then([this, cloud, cloudStorage, device, keepShared, shared, sharedText](
                          const std::optional<StudySource>& source) {
                  if (!shared && source) throw AppError(errors::stillFetching());
                  return storage_->read()
                      .recover([](std::exception_ptr) { return std::optional<std::string>(); })
                      .then([this, cloud, cloudStorage, device, keepShared, shared,
                             sharedText](const std::optional<std::string>& ownFile) -> Future<Done> {
                        std::optional<std::string> own = tryParseStudy(ownFile) ? ownFile : std::nullopt;
                        if (!own && tables_.hasRows()) own = encodeStudy(tables_);
                        const QString date = dbDate(
                            QDateTime::fromMSecsSinceEpoch(services_.clock->nowMillis(), Qt::LocalTime).date());
                        Future<Done> placed;
                        try {
                          if (!shared || !keepShared) {
                            if (shared) cloud->keepCopy(QStringLiteral("tirlu-icloud-vervangen-") + date, *sharedText);
                            const std::string text = own ? *own : encodeStudy(tables_);
                            placed = cloudStorage->write(text).then([this, cloud, device](const auto&) {
                              return cloud->setSource(device, services_.clock->nowMicros());
                            });
                          } else {
                            if (own) cloud->keepCopy(QStringLiteral("tirlu-voor-icloud-") + date, *own);
                            placed = done();
                          }
                        } catch (...) {
                          placed = Future<Done>::failed(std::current_exception());
                        }
                        return placed.recover([](std::exception_ptr) -> Done { throw AppError(errors::couldNotSave()); });
                      });
                })
                .then([this, cloud](const Done&) {
                  // Our own replacement must not count as another device's.
                  return cloud->source()
                      .then([this](const std::optional<StudySource>& source) {
                        sourceAt_ = source ? source->at : 0;
                        return Done{};
                      })
                      .recover([this](std::exception_ptr) {
                        sourceAt_.reset();
                        return Done{};
                      });
                })
                .then([this, cloud, cloudStorage](const Done&) {
                  return moveTo(cloudStorage, [cloud] {
                           cloud->remember(true);
                           return done();
                         })
                      .recover([](std::exception_ptr) -> bool { throw AppError(errors::couldNotSave()); });
                })
                .then([](bool moved) {
                  if (!moved) throw AppError(errors::unreadable());
                  return Done{};
                });
          });
    });
  });
}

Future<Done> LocalBackend::leaveCloud() {
  return serial<Done>([this]() -> Future<Done> {
    if (!inCloud()) return done();
    const Study kept = tables_;
    std::shared_ptr<CloudStudy> cloud = storage_->cloud()->shared_from_this();
    return moveTo(openOwnStorage(services_),
                  [this, kept, cloud] {
                    return apply([kept](const Study& base) -> std::optional<StudyEdit> {
                             MergedCopy merged = mergeDeviceCopy(base, kept);
                             if (merged.added == 0) return std::nullopt;
                             return StudyEdit{0, std::move(merged.tables)};
                           })
                        .then([cloud](bool) {
                          cloud->remember(false);
                          return Done{};
                        });
                  })
        .then([this](bool moved) {
          if (!moved) throw AppError(errors::unreadable());
          sourceAt_.reset();
          return Done{};
        })
        .recover([](std::exception_ptr e) -> Done {
          if (isAppErrorWith(e, errors::unreadable())) std::rethrow_exception(e);
          throw AppError(errors::couldNotSave());
        });
  });
}

Future<std::optional<CloudState>> LocalBackend::cloudState() {
  struct SourceRead {
    std::optional<StudySource> record;
    bool failed = false;
  };
  struct FileRead {
    std::optional<std::string> text;
    bool failed = false;
  };
  return findCloud_().then([](const std::shared_ptr<CloudStudy>& cloud) -> Future<std::optional<CloudState>> {
    if (!cloud) return ready(std::optional<CloudState>());
    return cloud->source()
        .then([](const std::optional<StudySource>& s) { return SourceRead{s, false}; })
        .recover([](std::exception_ptr) { return SourceRead{std::nullopt, true}; })
        .then([cloud](const SourceRead& source) {
          auto storage = cloud->storage();
          return storage->latest()
              .settled()
              .then([storage](const Done&) { return storage->read(); })
              .then([](const std::optional<std::string>& t) { return FileRead{t, false}; })
              .recover([](std::exception_ptr) { return FileRead{std::nullopt, true}; })
              .then([source](const FileRead& file) {
                CloudState state;
                const auto study = file.failed ? std::nullopt : tryParseStudy(file.text);
                state.exists = study && study->hasRows();
                // A record that could not be read may name a study on its way.
                state.fetching = !state.exists && (source.record || source.failed || file.failed);
                if (source.record && (state.exists || state.fetching)) state.device = source.record->device;
                return std::optional<CloudState>(state);
              });
        });
  });
}

// ---- documents -------------------------------------------------------------

Future<QUrl> LocalBackend::fileUrl(const QString& path) {
  try {
    return ready(storage_->fileUrl(path));
  } catch (...) {
    return Future<QUrl>::failed(std::current_exception());
  }
}

Future<Done> LocalBackend::uploadFile(const QString& path, const QByteArray& bytes) {
  return storage_->saveFile(path, bytes);
}

Future<Done> LocalBackend::removeFile(const QString& path) { return storage_->removeFile(path); }

// ---- hooks this platform never starts --------------------------------------

Future<Done> LocalBackend::startHere(const QString&) {
  // Without a folder link there is nothing to take over.
  return serial<Done>([] { return done(); });
}

std::optional<Study> LocalBackend::postbusStudy() const {
  if (readError_ || moving_) return std::nullopt;
  return forPostbus(tables_);
}

OpOutcome LocalBackend::postbusOpOutcome(const PostbusOpApply& op) const {
  try {
    return op(tables_).outcome;
  } catch (...) {
    return OpOutcome::skipped;
  }
}

Future<OpOutcome> LocalBackend::applyPostbusOp(PostbusOpApply op) {
  return serial<OpOutcome>([this, op = std::move(op)] {
    auto result = std::make_shared<OpResult>();
    return apply([op, result](const Study& base) -> std::optional<StudyEdit> {
             try {
               *result = op(base);
             } catch (...) {
               *result = OpResult{};
             }
             if (!result->tables) return std::nullopt;
             return StudyEdit{0, *result->tables};
           })
        .then([this, result](bool) {
          if (result->outcome == OpOutcome::applied) {
            std::vector<std::string> names;
            if (result->table) names.push_back(*result->table);
            names.push_back("activity");
            announce(names);
          }
          return result->outcome;
        });
  });
}

std::optional<PostbusIdentity> LocalBackend::postbusIdentity(const std::string& address) const {
  return PostbusIdentity::of(tables_, address);
}

Future<bool> LocalBackend::savePostbusIdentity(const PostbusIdentity& identity, const std::string& previousSecret) {
  return serial<bool>([this, identity, previousSecret] {
    auto refused = std::make_shared<bool>(false);
    return apply([identity, previousSecret, refused](const Study& base) -> std::optional<StudyEdit> {
             const auto stored = PostbusIdentity::of(base, identity.url);
             if (stored && stored->secret != identity.secret && stored->secret != previousSecret) {
               *refused = true;
               return std::nullopt;
             }
             const std::size_t before = base.rows("postbus").size();
             Study next = base;
             next.put("postbus", Rows{makeRow(identity.toRow())});
             return StudyEdit{before > 1 ? before - 1 : 0, std::move(next)};
           })
        .then([refused](bool) { return !*refused; });
  });
}

Future<Done> LocalBackend::removePostbusIdentity(const std::string& secret) {
  return serial<Done>([this, secret] {
    return apply([secret](const Study& base) -> std::optional<StudyEdit> {
             const Rows& rows = base.rows("postbus");
             const bool holds = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
               const auto it = r->find("secret");
               return it != r->end() && it->is_string() && it->get_ref<const std::string&>() == secret;
             });
             if (!holds) return std::nullopt;
             Study next = base;
             next.removeTable("postbus");
             return StudyEdit{rows.size(), std::move(next)};
           })
        .then([](bool) { return Done{}; });
  });
}

Future<bool> LocalBackend::syncRooster(RoosterMerge merge) {
  return serial<bool>([this, merge = std::move(merge)] {
    return apply([this, merge](const Study& base) {
             return merge(base, services_.clock->nowMicros(), [this] { return newId(); });
           })
        .then([this](bool wrote) {
          if (wrote) {
            announce({"events"});
            announceWritten({"events"});
          }
          return wrote;
        });
  });
}

}  // namespace vamsu::app
