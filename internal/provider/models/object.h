// The attributes that every server object kind shares between its replies,
// its bodies and its state record: the id, times, owner and meta. A kind's
// record derives from them and joins their field table to its own:
//
//   struct Stream : ObjectAttributes {
//     static auto Attributes() {
//       return std::tuple_cat(ObjectAttributes::Attributes(), fw::Fields(...));
//     }
//   };
#pragma once

#include <tuple>

#include "internal/provider/models/conversions.h"

namespace internal::provider::models {

struct ObjectAttributes {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::Int64 OwnerUserId;
  fw::types::Map Meta;

  static auto Attributes() {
    using R = ObjectAttributes;
    return fw::Fields(fw::Field("id", &R::Id), fw::Field("created_on", &R::CreatedOn),
                      fw::Field("modified_on", &R::ModifiedOn), fw::Field("owner_user_id", &R::OwnerUserId),
                      fw::Field("meta", &R::Meta, fw::types::MapType(fw::types::StringType())));
  }

  // From a reply (an absent one reads as zeros).
  template <class Reply>
  void WriteObject(const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
    Id = fw::types::Int64::Value(GetId(reply));
    CreatedOn = fw::types::String::Value(GetCreatedOn(reply));
    ModifiedOn = fw::types::String::Value(GetModifiedOn(reply));
    OwnerUserId = fw::types::Int64::Value(GetOwnerUserId(reply));
    Meta = Take(MapMetaFrom(ctx, GetMeta(reply)), diags);
  }
};

// The certificate id of a reply into the record's: 0 and a string give null
// (see NullableIdFrom).
template <class Reply>
void WriteCertificateId(const Reply* reply, fw::types::Int64& certificateId) {
  certificateId = NullableIdFrom(CertificateIdOf(GetCertificateId(reply)));
}

}  // namespace internal::provider::models
