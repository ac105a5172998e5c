# The provider's bearer token, for places that take ephemeral values
# (provider blocks, provisioners, write-only arguments). It never reaches
# the plan or the state.
ephemeral "quorvane_user_token" "current" {}
