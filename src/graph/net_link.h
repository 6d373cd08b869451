// NetLink: a link between two units, added by the NET command.
//
// A link's units and end flags live in its graph's dense key list (LinkKey,
// read by scans); the link itself names its key and its label, so that
// nothing is held twice.
#ifndef KORVO_GRAPH_NET_LINK_H_
#define KORVO_GRAPH_NET_LINK_H_

#include "graph/graph_element.h"

namespace korvo {

// What a scan over links needs of each link, kept densely in link order.
struct LinkKey {
  std::int32_t unitNumber;
  std::int32_t secondUnitNumber;
  std::uint8_t endFlags;
};

class NetLink final : public GraphElement {
 public:
  // `key` holds the link's units and end flags and must never move; `label`
  // is stored in the graph's arena. Both must outlive the link.
  NetLink(const LinkKey* key, StoredText label) noexcept : GraphElement(label), key_(key) {}

  const LinkKey& key() const { return *key_; }
  std::int32_t unitNumber() const { return key_->unitNumber; }
  std::int32_t secondUnitNumber() const { return key_->secondUnitNumber; }
  std::uint8_t endFlags() const { return key_->endFlags; }
  bool firstArrow() const { return (key_->endFlags & kFirstArrow) != 0; }
  bool secondArrow() const { return (key_->endFlags & kSecondArrow) != 0; }

 private:
  const LinkKey* key_;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_NET_LINK_H_
