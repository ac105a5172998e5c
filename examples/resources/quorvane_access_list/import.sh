# An access list is imported by its numeric id.
#
# The server never tells a password, so after an import every password in
# the state is null: the next plan shows the configured passwords as the only
# change, and applying it sends them to the server.
terraform import quorvane_access_list.staff 3
