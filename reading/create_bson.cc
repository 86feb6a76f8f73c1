// The export that hands hosts a document accessor.
#include <new>

#include "bbkconv/cbson.h"
#include "reading/my_cbson.h"

CBson* CreateBson() { return new (std::nothrow) bbkconv::CMyCBson(); }
