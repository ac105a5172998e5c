# The example that scripts/run-example.sh applies. The provider reads its
# settings from QUORVANE_URL, QUORVANE_USERNAME and QUORVANE_PASSWORD.
terraform {
  required_providers {
    quorvane = {
      source = "terraform.local/quorvane/quorvane"
    }
  }
}

provider "quorvane" {}

data "quorvane_version" "current" {}

output "quorvane_version" {
  value = data.quorvane_version.current.version
}
