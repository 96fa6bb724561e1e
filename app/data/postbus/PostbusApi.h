#pragma once

#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/postbus/PostbusRecords.h"
#include "app/data/study/ServiceHooks.h"

namespace vamsu::app {

// What "/app/ops" answers.
struct PostbusOps {
  bool linked = false;
  std::vector<PostbusOp> ops;
  std::int64_t waiting = 0;
};

// The mailbox server as the client uses it: one request per call, no state
// kept between them, no retries. A refusal fails with `PostbusError`, an
// unusable reply with `PostbusFormatError`, no reply with
// `PostbusNetworkError`. The secret goes into the Authorization header only.
class PostbusApi {
 public:
  virtual ~PostbusApi() = default;

  // POST /app/register, without a secret: a new account.
  virtual Future<PostbusIdentity> registerAccount() = 0;
  virtual Future<PairCode> code(const std::string& secret) = 0;
  virtual Future<std::vector<PostbusLink>> links(const std::string& secret) = 0;
  // The links that remain.
  virtual Future<std::vector<PostbusLink>> unlink(const std::string& secret, const std::string& id) = 0;
  virtual Future<PostbusOps> ops(const std::string& secret, const std::string& device) = 0;
  virtual Future<Done> ack(const std::string& secret, const std::string& device,
                           const std::vector<std::string>& ids) = 0;
  virtual Future<Done> putSnapshot(const std::string& secret, const std::string& text) = 0;
  virtual Future<Done> wipe(const std::string& secret) = 0;
};

}  // namespace vamsu::app
