// NetLink: a link between two units, added by the NET command.
#ifndef KORVO_GRAPH_NET_LINK_H_
#define KORVO_GRAPH_NET_LINK_H_

#include "graph/graph_element.h"

namespace korvo {

class NetLink final : public GraphElement {
 public:
  // Fields in the order of the NET command. `label` must outlive the link.
  NetLink(std::int32_t unitNumber, bool firstArrow, std::string_view label, bool secondArrow,
          std::int32_t secondUnitNumber)
      : GraphElement(unitNumber, makeEndFlags(firstArrow, secondArrow), label),
        secondUnitNumber_(secondUnitNumber) {}

  // NET(unit,<|-,"label",>|-,second unit)
  std::string textForm() const override;

  std::int32_t secondUnitNumber() const { return secondUnitNumber_; }

 private:
  std::int32_t secondUnitNumber_;
};

}  // namespace korvo

#endif  // KORVO_GRAPH_NET_LINK_H_
