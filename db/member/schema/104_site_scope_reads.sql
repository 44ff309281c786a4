-- The worker chooser reads the site names straight from `site` now; its
-- function for them goes.
drop function if exists pomini_chooser_sites(text);

-- The rules of this step are kept up to date in definitions/:
--   pomini_site_policies.sql
