-- The base database no longer reaches into the member database: the
-- operator-notice marks it read there are asked of the member database by the
-- client itself (pomini_notice_marks, with the person's scope). The link and
-- its user mappings (one per member role) go; without the server, signing up
-- makes no mapping here and withdrawing has none to drop.
drop server if exists pomini_member cascade;
