#include "clsRecord.h"

namespace quilbase {

clsRecord::~clsRecord() = default;

} // namespace quilbase
