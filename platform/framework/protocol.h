// Translation between the framework's types and tfplugin6 messages.
#pragma once

#include "platform/framework/schema.h"
#include "platform/proto/tfplugin6.pb.h"
#include "platform/values/result.h"

namespace platform::framework::protocol {

// Steps into a set element are dropped: Terraform gets the path of the set.
tfplugin6::AttributePath ToProto(const path::Path& p);
tfplugin6::Schema ToProto(const schema::Schema& s);
void AppendDiagnostics(const diag::Diagnostics& d, google::protobuf::RepeatedPtrField<tfplugin6::Diagnostic>* out);

// An absent DynamicValue (no msgpack, no json) is null.
values::Result<values::Value> Decode(const tfplugin6::DynamicValue& dv, const values::Type& type);
values::Result<tfplugin6::DynamicValue> Encode(const values::Value& v, const values::Type& type);

}  // namespace platform::framework::protocol
