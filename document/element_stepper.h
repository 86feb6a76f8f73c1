// Steps through the elements of one document or array an element per call,
// handing each to the caller through a temporary accessor exactly as an
// enumeration does: embedded documents and arrays in document mode, other
// elements in element mode.
#ifndef BBKCONV_DOCUMENT_ELEMENT_STEPPER_H_
#define BBKCONV_DOCUMENT_ELEMENT_STEPPER_H_

#include <bson/bson.h>

#include "document/bson_view.h"
#include "document/my_cbson.h"

namespace bbkconv {

class ElementStepper {
 public:
  // Places the stepper before the first element of source. False, with
  // nothing to step, when source's declared size is not a valid one or it
  // cannot be iterated. REQUIRES: source's bytes outlive the stepper.
  bool Begin(const DocumentBytes& source) {
    source_ = source;
    begun_ =
        IsValidDeclaredSize(static_cast<int32_t>(source.size)) && BeginElements(source, &iter_);
    return begun_;
  }

  // Whether the accessors handed out pace their own enumerations (see
  // CMyCBson::set_paced); on by default.
  void set_paced(bool paced) { paced_ = paced; }

  // Hands the next element to visit(CBson*) and returns true; false at the
  // end, or when the next element is malformed (see StoppedOnMalformed).
  template <typename Visit>
  bool Next(Visit&& visit) {
    if (!begun_ || !bson_iter_next(&iter_)) return false;
    if (HoldsContainer(iter_)) {
      CMyCBson item(ContainerBytes(iter_), nullptr);
      item.set_paced(paced_);
      visit(&item);
    } else {
      CMyCBson item(iter_, source_.data + bson_iter_offset(&iter_));
      item.set_paced(paced_);
      visit(&item);
    }
    return true;
  }

  // After Next returned false: true when the stepping ended on an element
  // that runs past the source's end or is malformed.
  bool StoppedOnMalformed() const { return begun_ && StoppedOnMalformedElement(iter_); }

 private:
  DocumentBytes source_;
  bson_iter_t iter_{};
  bool begun_ = false;
  bool paced_ = true;
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_ELEMENT_STEPPER_H_
