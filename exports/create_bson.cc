// The export that hands hosts a document accessor.
#include <new>

#include "bbkconv/cbson.h"
#include "document/my_cbson.h"

CBson* CreateBson() { return new (std::nothrow) bbkconv::CMyCBson(); }
