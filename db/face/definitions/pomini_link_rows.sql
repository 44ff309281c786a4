-- The link role of the member database sees every member's reference photos:
-- the member database's view narrows them to the session's member and site
-- before a row leaves there. Members' own policies stay as they are.
drop policy if exists pomini_link_rows on minigface;
create policy pomini_link_rows on minigface for all to pomini_link using (true) with check (true);
