-- The member database's link writes the directory's business number and name
-- of any member: which member's, its owner-run rules decide.
drop policy if exists pomini_link_rows on enter;
create policy pomini_link_rows on enter for all to pomini_link using (true) with check (true);
