-- The link role of the member database sees every member's rows of the tables
-- it was granted: the member database's views narrow them to the session's
-- member and site before a row leaves there. Members' own policies stay as
-- they are.
do $$
declare
    t text;
begin
    foreach t in array array['plrfin', 'plrfout', 'plrfchange', 'plfacesite', 'plfaceauth'] loop
        execute format('drop policy if exists pomini_link_rows on %I', t);
        execute format('create policy pomini_link_rows on %I for all to pomini_link '
                       'using (true) with check (true)', t);
    end loop;
end
$$;
