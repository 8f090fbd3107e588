/* Values that a C caller may pass for the C interface's enum parameters: in C an
 * enum is an int, and nothing stops a value that names no enumerator. */
#include "divovivazezo.h"

const char* StatusTextOfRawValue(int status) { return dvz_status_text((dvz_status)status); }

const char* FieldOfRawValue(const dvz_request* request, int field) {
    return dvz_request_field(request, (dvz_field)field);
}
